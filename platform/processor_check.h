// platform/processor_check.h: whether this processor has what the build was
// compiled for. The modern build (x86-64-v3) checks at start, before any
// code compiled for that processor runs, and ends through the host's start
// calls (start_calls.h). These files are compiled for the generic
// instruction set and use no library code that another file may have
// compiled for the newer one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnvek {

/// The CPUID words that tell the instruction sets, and the registers the
/// system saves on a task switch (XCR0).
struct ProcessorFeatures {
  std::uint32_t basicEcx = 0;     // leaf 1
  std::uint32_t extendedEbx = 0;  // leaf 7, subleaf 0
  std::uint32_t amdEcx = 0;       // leaf 0x80000001
  std::uint64_t savedStates = 0;  // XCR0; 0 without OSXSAVE
};

/// The features of this processor; all 0 where it tells none (not x86).
ProcessorFeatures processorFeatures();

/// The names of the features of x86-64-v3 (and of x86-64-v2 beneath it)
/// that `features` lacks, in a fixed order, the first `capacity` of them
/// into `names`; how many it lacks in all.
int missingForX8664V3(const ProcessorFeatures& features, const char** names,
                      int capacity);

/// The line for standard error, `lineEnd` included, when the modern build
/// runs on a processor with `features`: into `line`, `size` bytes with the
/// ending 0. Its length; 0 when the processor has everything the build
/// needs.
std::size_t x8664V3MismatchLine(const ProcessorFeatures& features, char* line,
                                std::size_t size, const char* lineEnd = "\n");

}  // namespace tarnvek
