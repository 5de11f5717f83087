// platform/byte_scan_test.cpp: the vector searches against their plain
// rules, at lengths and offsets around a vector's edges.
#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_random.h"

namespace tarnvek {
namespace {

// The yardstick for findByteFrom: one byte at a time, and `end` when nothing reaches `least`. The
// cast matters where plain char is signed, since 0x80 and above would then be negative and compare
// below every floor used here.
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
    // Two draws may hit the same position, so this sets at most two high bytes. An empty string
    // has no position to draw, hence the check.
    for (int high = static_cast<int>(random.below(3)); high > 0; --high) {
      if (!bytes.empty()) {
        bytes[random.below(static_cast<std::uint32_t>(bytes.size()))] =
            static_cast<char>(0x80 + random.below(128));
      }
    }
    // The floor is never under 0x80, so the 'a' filler cannot match, while a high byte below the
    // floor has to be passed over.
    auto least = static_cast<unsigned char>(0x80 + random.below(128));
    // Starting inside the string varies the length searched and where the loads begin; an empty
    // string gives the empty range.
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
  // Seven bytes, at offsets 0 to 6, are too few for a vector, so this exercises the single-byte
  // loop.
  const std::string bytes = "ab\x7F\x80\xC1\xC2\xFF";
  const char* end = bytes.data() + bytes.size();
  EXPECT_EQ(3, findByteFrom(bytes.data(), end, 0x80) - bytes.data());
  EXPECT_EQ(5, findByteFrom(bytes.data(), end, 0xC2) - bytes.data());
  EXPECT_EQ(6, findByteFrom(bytes.data(), end, 0xFF) - bytes.data());
  // The range stops just before the 0xC2 at offset 5, so the answer is its end.
  EXPECT_EQ(bytes.data() + 5,
            findByteFrom(bytes.data(), bytes.data() + 5, 0xC2));
}

TEST(FindCommasNotingHighBytes, FindsTheCommasAndNotesAHighByteBeforeTheLast) {
  TestRandom random(240);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes(random.below(120), 'a');
    for (int comma = static_cast<int>(random.below(12)); comma > 0; --comma) {
      if (!bytes.empty()) {
        bytes[random.below(static_cast<std::uint32_t>(bytes.size()))] = ',';
      }
    }
    // This may overwrite a comma, so the expected count is taken from the finished bytes below.
    if (!bytes.empty() && random.below(2) == 0) {
      bytes[random.below(static_cast<std::uint32_t>(bytes.size()))] =
          static_cast<char>(0x80 + random.below(128));
    }
    // At most 7, which keeps the results within the arrays of 8.
    const int most = 1 + static_cast<int>(random.below(7));
    std::size_t offsets[8];
    std::size_t plainOffsets[8];
    bool noted = false;
    int count = findCommasNotingHighBytes(bytes.data(), bytes.size(), offsets,
                                          most, noted);
    ASSERT_EQ(count, findCommas(bytes.data(), bytes.size(), plainOffsets, most))
        << "case " << i;
    int plainCount = 0;
    for (std::size_t at = 0; at < bytes.size() && plainCount < most; ++at) {
      if (bytes[at] == ',') {
        ASSERT_EQ(at, offsets[plainCount]) << "case " << i;
        ASSERT_EQ(at, plainOffsets[plainCount]) << "case " << i;
        ++plainCount;
      }
    }
    ASSERT_EQ(plainCount, count) << "case " << i;
    // What must be noted: a high byte up to the last comma, or anywhere
    // when fewer were found; what may be: one anywhere.
    std::size_t mustEnd = count == most ? offsets[count - 1] : bytes.size();
    bool mustNote = false;
    bool mayNote = false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      bool isHigh = static_cast<unsigned char>(bytes[at]) >= 0x80;
      mayNote = mayNote || isHigh;
      mustNote = mustNote || (isHigh && at < mustEnd);
    }
    // With `most` 1, a comma at 3 and a high byte at 10 in 40 bytes, a 16-byte load notes it but
    // the plain loop stops before it; both pass. A high byte at 2 must be noted.
    ASSERT_TRUE(!mustNote || noted) << "case " << i;
    ASSERT_TRUE(mayNote || !noted) << "case " << i;
  }
}

}  // namespace
}  // namespace tarnvek
