// tests/test_random.h: the tests' one random generator, for generated cases
// that are the same on every machine, compiler and library: a linear
// congruential generator, so a failing case can be made again from its
// seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
  /// `length` letters a to z.
  std::string letters(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += static_cast<char>('a' + below(26));
    }
    return text;
  }

 private:
  std::uint32_t seed_;
};

}  // namespace tarnvek
