// platform/processor_check_test.cpp: what the modern build finds missing on
// processors of several generations, and the line it ends with.
#include "platform/processor_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnvek {
namespace {

// CPUID words of real generations, as the processors report them (only
// the bits the check reads).
constexpr std::uint32_t kNehalemEcx =
    (1u << 0) | (1u << 9) | (1u << 13) | (1u << 19) | (1u << 20) | (1u << 23);
constexpr std::uint32_t kSandyBridgeEcx =
    kNehalemEcx | (1u << 26) | (1u << 27) | (1u << 28);
constexpr std::uint32_t kHaswellEcx =
    kSandyBridgeEcx | (1u << 12) | (1u << 22) | (1u << 29);
constexpr std::uint32_t kHaswellEbx = (1u << 3) | (1u << 5) | (1u << 8);
constexpr std::uint32_t kLahf = 1u << 0;
constexpr std::uint32_t kLzcnt = 1u << 5;
constexpr std::uint64_t kSseAndAvxSaved = 0x7;  // x87, SSE and AVX state

std::vector<std::string> missing(const ProcessorFeatures& features) {
  const char* names[32];
  int count = missingForX8664V3(features, names, 32);
  return std::vector<std::string>(names, names + count);
}

TEST(MissingForX8664V3, NamesWhatEachGenerationLacks) {
  struct Case {
    const char* name;
    ProcessorFeatures features;
    std::vector<std::string> missing;
  };
  const Case cases[] = {
      {"Haswell",
       {kHaswellEcx, kHaswellEbx, kLahf | kLzcnt, kSseAndAvxSaved},
       {}},
      // Haswell under a system that does not save the AVX registers
      // (Windows XP or Vista): AVX instructions fault there.
      {"Haswell, old system",
       {kHaswellEcx & ~(1u << 27), kHaswellEbx, kLahf | kLzcnt, 0},
       {"the system's saving of the AVX registers"}},
      {"Haswell, AVX state off",
       {kHaswellEcx, kHaswellEbx, kLahf | kLzcnt, 0x3},
       {"the system's saving of the AVX registers"}},
      {"Sandy Bridge",
       {kSandyBridgeEcx, 0, kLahf, kSseAndAvxSaved},
       {"AVX2", "BMI1", "BMI2", "FMA", "F16C", "LZCNT", "MOVBE"}},
      // Some Pentiums and Celerons of Haswell's time lack AVX and BMI.
      {"Haswell Pentium",
       {kNehalemEcx | (1u << 22) | (1u << 26) | (1u << 27), 0, kLahf | kLzcnt,
        0x3},
       {"AVX", "AVX2", "BMI1", "BMI2", "FMA", "F16C",
        "the system's saving of the AVX registers"}},
      {"Nehalem",
       {kNehalemEcx, 0, kLahf, 0},
       {"AVX", "AVX2", "BMI1", "BMI2", "FMA", "F16C", "LZCNT", "MOVBE", "XSAVE",
        "the system's saving of the AVX registers"}},
      {"no CPUID at all",
       {},
       {"AVX", "AVX2", "BMI1", "BMI2", "FMA", "F16C", "LZCNT", "MOVBE", "XSAVE",
        "the system's saving of the AVX registers", "CMPXCHG16B", "LAHF/SAHF",
        "POPCNT", "SSE3", "SSSE3", "SSE4.1", "SSE4.2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.missing, missing(c.features)) << c.name;
  }
}

TEST(MissingForX8664V3, CountsBeyondTheRoomForNames) {
  const char* names[2];
  EXPECT_EQ(7, missingForX8664V3({kSandyBridgeEcx, 0, kLahf, 0x7}, names, 2));
  EXPECT_EQ(std::string("AVX2"), names[0]);
  EXPECT_EQ(std::string("BMI1"), names[1]);
}

TEST(X8664V3MismatchLine, IsOneLineOrNothing) {
  char line[512];
  EXPECT_EQ(0u,
            x8664V3MismatchLine({kHaswellEcx, kHaswellEbx, kLahf | kLzcnt, 0x7},
                                line, sizeof line));
  EXPECT_EQ(std::string(), line);
  std::size_t length =
      x8664V3MismatchLine({kSandyBridgeEcx, 0, kLahf, 0x7}, line, sizeof line);
  const std::string expected =
      "tarnvek: this is the modern build, for x86-64-v3 processors, and this "
      "one lacks AVX2, BMI1, BMI2, FMA, F16C, LZCNT, MOVBE: use the portable "
      "build\n";
  EXPECT_EQ(expected, line);
  EXPECT_EQ(expected.size(), length);
  // Everything missing still fits the line the program keeps room for.
  EXPECT_EQ('\n', line[x8664V3MismatchLine({}, line, sizeof line) - 1]);
}

// On the processor the tests run on, the check agrees with the compiler's
// own (libgcc's, which names no feature).
TEST(ProcessorFeatures, AgreeWithTheCompilersCheckOnThisProcessor) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  char line[512];
  bool fits = x8664V3MismatchLine(processorFeatures(), line, sizeof line) == 0;
  EXPECT_EQ(__builtin_cpu_supports("x86-64-v3") != 0, fits) << line;
#else
  GTEST_SKIP() << "CPUID is x86's";
#endif
}

}  // namespace
}  // namespace tarnvek
