// platform/byte_scan_test.cpp: the vector searches against their plain
// rule, at every length and offset a vector's edge can fall on.
#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_random.h"

namespace tarnvek {
namespace {

const char* firstByteFromPlainly(const char* p, const char* end,
                                 unsigned char least) {
  while (p != end && static_cast<unsigned char>(*p) < least) {
    ++p;
  }
  return p;
}

TEST(FindByteFrom, AgreesWithThePlainLoop) {
  TestRandom random(1993);
  for (int i = 0; i < 20000; ++i) {
    // Up to three vectors of the widest kind, with a few bytes at or above
    // the floor anywhere, or none.
    std::string bytes(random.below(100), 'a');
    for (int high = static_cast<int>(random.below(3)); high > 0; --high) {
      if (!bytes.empty()) {
        bytes[random.below(static_cast<std::uint32_t>(bytes.size()))] =
            static_cast<char>(0x80 + random.below(128));
      }
    }
    auto least = static_cast<unsigned char>(0x80 + random.below(128));
    std::size_t start =
        bytes.empty() ? 0
                      : random.below(static_cast<std::uint32_t>(bytes.size()));
    const char* begin = bytes.data() + start;
    const char* end = bytes.data() + bytes.size();
    ASSERT_EQ(firstByteFromPlainly(begin, end, least),
              findByteFrom(begin, end, least))
        << "case " << i;
  }
}

TEST(FindByteFrom, ComparesBytesWithoutSign) {
  const std::string bytes = "ab\x7F\x80\xC1\xC2\xFF";
  const char* end = bytes.data() + bytes.size();
  EXPECT_EQ(3, findByteFrom(bytes.data(), end, 0x80) - bytes.data());
  EXPECT_EQ(5, findByteFrom(bytes.data(), end, 0xC2) - bytes.data());
  EXPECT_EQ(6, findByteFrom(bytes.data(), end, 0xFF) - bytes.data());
  EXPECT_EQ(bytes.data() + 5,
            findByteFrom(bytes.data(), bytes.data() + 5, 0xC2));
}

}  // namespace
}  // namespace tarnvek
