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

// Where each feature of x86-64-v3 and of x86-64-v2 beneath it stands, as
// the Intel and AMD manuals give it (CPUID leaf, subleaf, register, bit;
// XCR0 for the states the system saves), written out here, not taken from
// the check: a feature read from the wrong word or bit shows as a row whose
// bit, alone cleared, is not missed, or as another name missed.
enum class Word { kLeaf1Ecx, kLeaf7Subleaf0Ebx, kLeaf80000001Ecx, kXcr0 };

struct ManualFact {
  const char* name;
  Word word;
  int bit;
};

constexpr ManualFact kManualFacts[] = {
    {"AVX", Word::kLeaf1Ecx, 28},
    {"AVX2", Word::kLeaf7Subleaf0Ebx, 5},
    {"BMI1", Word::kLeaf7Subleaf0Ebx, 3},
    {"BMI2", Word::kLeaf7Subleaf0Ebx, 8},
    {"FMA", Word::kLeaf1Ecx, 12},
    {"F16C", Word::kLeaf1Ecx, 29},
    {"LZCNT", Word::kLeaf80000001Ecx, 5},  // AMD's ABM bit
    {"MOVBE", Word::kLeaf1Ecx, 22},
    {"XSAVE", Word::kLeaf1Ecx, 26},
    // OSXSAVE (leaf 1 ECX bit 27) says that XCR0 can be read; without it
    // processorFeatures gives XCR0 as 0, so its lack shows as this one.
    {"the system's saving of the AVX registers", Word::kXcr0, 1},  // SSE
    {"the system's saving of the AVX registers", Word::kXcr0, 2},  // AVX
    {"CMPXCHG16B", Word::kLeaf1Ecx, 13},
    {"LAHF/SAHF", Word::kLeaf80000001Ecx, 0},
    {"POPCNT", Word::kLeaf1Ecx, 23},
    {"SSE3", Word::kLeaf1Ecx, 0},
    {"SSSE3", Word::kLeaf1Ecx, 9},
    {"SSE4.1", Word::kLeaf1Ecx, 19},
    {"SSE4.2", Word::kLeaf1Ecx, 20},
};

// The features with every bit of the facts set, but the one of `cleared`.
ProcessorFeatures allFactsBut(const ManualFact* cleared) {
  ProcessorFeatures features;
  for (const ManualFact& fact : kManualFacts) {
    if (&fact == cleared) {
      continue;
    }
    switch (fact.word) {
      case Word::kLeaf1Ecx:
        features.basicEcx |= 1u << fact.bit;
        break;
      case Word::kLeaf7Subleaf0Ebx:
        features.extendedEbx |= 1u << fact.bit;
        break;
      case Word::kLeaf80000001Ecx:
        features.amdEcx |= 1u << fact.bit;
        break;
      case Word::kXcr0:
        features.savedStates |= std::uint64_t{1} << fact.bit;
        break;
    }
  }
  return features;
}

TEST(MissingForX8664V3, ReadsEachFeatureWhereTheManualsPutIt) {
  // Every fact's bit set: nothing is missing, so the check needs no bit the
  // manuals do not name for x86-64-v3.
  EXPECT_EQ(std::vector<std::string>(), missing(allFactsBut(nullptr)));
  for (const ManualFact& fact : kManualFacts) {
    EXPECT_EQ(std::vector<std::string>{fact.name}, missing(allFactsBut(&fact)))
        << fact.name << ", bit " << fact.bit;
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
  // The host's line end.
  EXPECT_EQ(expected.size() + 1,
            x8664V3MismatchLine({kSandyBridgeEcx, 0, kLahf, 0x7}, line,
                                sizeof line, "\r\n"));
  EXPECT_EQ(expected.substr(0, expected.size() - 1) + "\r\n", line);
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
