// tests/test_random.h: the tests' one random generator, for generated cases
// that are the same on every machine, compiler and library: a linear
// congruential generator, so a failing case can be made again from its
// seed.
#pragma once

#include <cstdint>

namespace tarnvek {

class TestRandom {
 public:
  explicit TestRandom(std::uint32_t seed) : seed_(seed) {}
  /// The next number, 0 to 65535.
  std::uint32_t next() {
    seed_ = seed_ * 1103515245u + 12345u;
    return seed_ >> 16;
  }
  /// The next number below `bound`.
  std::uint32_t below(std::uint32_t bound) { return next() % bound; }

 private:
  std::uint32_t seed_;
};

}  // namespace tarnvek
