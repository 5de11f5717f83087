// platform/processor_check.cpp: the CPUID features and the decision. It
// runs before the program's static initialisers, so it is plain C-like
// code: nothing here may call a library template or inline function that a
// file compiled for x86-64-v3 could have supplied instead.
#include "platform/processor_check.h"

#include "platform/start_calls.h"

#if defined(__AVX__) || defined(__AVX2__) || defined(__BMI__) || \
    defined(__FMA__)
#error "compiled for the generic instruction set only: it runs before the check"
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tarnvek {

namespace {

enum class Word { kBasicEcx, kExtendedEbx, kAmdEcx, kSavedStates };

struct Feature {
  const char* name;
  Word word;
  std::uint64_t bits;  // all of them needed
};

// x86-64-v3 first, as builds name it, then x86-64-v2 beneath it. XSAVE is
// the processor's; the SSE and AVX state bits of XCR0 say that the system
// saves the AVX registers (Windows from 7 SP1 on, Linux from 2.6.30).
constexpr Feature kFeatures[] = {
    {"AVX", Word::kBasicEcx, 1u << 28},
    {"AVX2", Word::kExtendedEbx, 1u << 5},
    {"BMI1", Word::kExtendedEbx, 1u << 3},
    {"BMI2", Word::kExtendedEbx, 1u << 8},
    {"FMA", Word::kBasicEcx, 1u << 12},
    {"F16C", Word::kBasicEcx, 1u << 29},
    {"LZCNT", Word::kAmdEcx, 1u << 5},
    {"MOVBE", Word::kBasicEcx, 1u << 22},
    {"XSAVE", Word::kBasicEcx, 1u << 26},
    {"the system's saving of the AVX registers", Word::kSavedStates, 0x6},
    {"CMPXCHG16B", Word::kBasicEcx, 1u << 13},
    {"LAHF/SAHF", Word::kAmdEcx, 1u << 0},
    {"POPCNT", Word::kBasicEcx, 1u << 23},
    {"SSE3", Word::kBasicEcx, 1u << 0},
    {"SSSE3", Word::kBasicEcx, 1u << 9},
    {"SSE4.1", Word::kBasicEcx, 1u << 19},
    {"SSE4.2", Word::kBasicEcx, 1u << 20},
};

std::uint64_t wordOf(const ProcessorFeatures& features, Word word) {
  switch (word) {
    case Word::kBasicEcx:
      return features.basicEcx;
    case Word::kExtendedEbx:
      return features.extendedEbx;
    case Word::kAmdEcx:
      return features.amdEcx;
    case Word::kSavedStates:
      break;
  }
  return features.savedStates;
}

// Appends `text` to `line` at `*length`, keeping room for the ending 0.
void append(char* line, std::size_t size, std::size_t* length,
            const char* text) {
  while (*text != '\0' && *length + 1 < size) {
    line[(*length)++] = *text++;
  }
  line[*length] = '\0';
}

}  // namespace

ProcessorFeatures processorFeatures() {
  ProcessorFeatures features;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    features.basicEcx = c;
  }
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    features.extendedEbx = b;
  }
  if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) {
    features.amdEcx = c;
  }
  // XGETBV is an instruction only where the system has turned it on.
  if ((features.basicEcx & (1u << 27)) != 0) {
    unsigned low = 0;
    unsigned high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    features.savedStates = (std::uint64_t{high} << 32) | low;
  }
#endif
  return features;
}

int missingForX8664V3(const ProcessorFeatures& features, const char** names,
                      int capacity) {
  int missing = 0;
  for (const Feature& feature : kFeatures) {
    if ((wordOf(features, feature.word) & feature.bits) == feature.bits) {
      continue;
    }
    if (missing < capacity) {
      names[missing] = feature.name;
    }
    ++missing;
  }
  return missing;
}

std::size_t x8664V3MismatchLine(const ProcessorFeatures& features, char* line,
                                std::size_t size, const char* lineEnd) {
  constexpr int kCount = sizeof kFeatures / sizeof kFeatures[0];
  const char* names[kCount];
  int missing = missingForX8664V3(features, names, kCount);
  std::size_t length = 0;
  if (size > 0) {
    line[0] = '\0';
  }
  if (missing == 0 || size == 0) {
    return 0;
  }
  append(line, size, &length,
         "tarnvek: this is the modern build, for x86-64-v3 processors, and "
         "this one lacks ");
  for (int index = 0; index < missing; ++index) {
    if (index > 0) {
      append(line, size, &length, ", ");
    }
    append(line, size, &length, names[index]);
  }
  append(line, size, &length, ": use the portable build");
  append(line, size, &length, lineEnd);
  return length;
}

#if TARNVEK_NEEDS_X86_64_V3
namespace {

// Priority 101, the first a program may take: this runs before every
// static initialiser of the program, which the compiler may have built
// with the very instructions checked for.
__attribute__((constructor(101))) void checkProcessor() {
  char line[512];
  std::size_t length = x8664V3MismatchLine(processorFeatures(), line,
                                           sizeof line, kStartLineEnd);
  if (length > 0) {
    writeErrorAtStart(line, length);
    endProcessAtStart(1);
  }
}

}  // namespace
#endif

}  // namespace tarnvek
