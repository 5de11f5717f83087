// platform/byte_scan.h: the byte searches the conversion spends its time
// in, a vector at a time: SSE2 on every x86-64, AVX2 where the build may
// use it (TARNVEK_CPU=modern), a plain loop elsewhere.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__AVX2__) || defined(__SSE2__)
#include <immintrin.h>
#endif

namespace tarnvek {

inline bool isLineByte(char c) {
  return c == '\r' || c == '\n' || c == '\0' || c == 26;
}

/// The first CR, LF, NUL or byte 26 in [p, end), or end.
inline const char* findLineByte(const char* p, const char* end) {
  // A vector finds the bytes up to 26 in two steps; the few of them that
  // are none of the four (a TAB, say) are passed over one by one.
#if defined(__AVX2__)
  const __m256i top = _mm256_set1_epi8(26);
  while (end - p >= 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    unsigned mask = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(v, top), v)));
    while (mask != 0) {
      const char* hit = p + __builtin_ctz(mask);
      if (isLineByte(*hit)) {
        return hit;
      }
      mask &= mask - 1;
    }
    p += 32;
  }
#endif
#if defined(__SSE2__)
  const __m128i top16 = _mm_set1_epi8(26);
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top16), v)));
    while (mask != 0) {
      const char* hit = p + __builtin_ctz(mask);
      if (isLineByte(*hit)) {
        return hit;
      }
      mask &= mask - 1;
    }
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    if (isLineByte(*p)) {
      return p;
    }
  }
  return end;
}

/// The first byte in [p, end) whose value is `least` or above, or end.
inline const char* findByteFrom(const char* p, const char* end,
                                unsigned char least) {
  // v >= least where max(v, least) == v, unsigned. The texts are records of
  // some 50 bytes: the last bytes are one load that ends at the end, not a
  // loop of single bytes.
#if defined(__AVX2__)
  const __m256i floor = _mm256_set1_epi8(static_cast<char>(least));
  auto atOrAbove32 = [&](const char* at) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, floor), v)));
  };
  if (end - p >= 32) {
    for (; end - p >= 32; p += 32) {
      if (unsigned mask = atOrAbove32(p); mask != 0) {
        return p + __builtin_ctz(mask);
      }
    }
    if (p == end) {
      return end;
    }
    const char* at = end - 32;
    unsigned mask = atOrAbove32(at) & ~((1u << (p - at)) - 1);
    return mask != 0 ? at + __builtin_ctz(mask) : end;
  }
#endif
#if defined(__SSE2__)
  const __m128i floor16 = _mm_set1_epi8(static_cast<char>(least));
  auto atOrAbove16 = [&](const char* at) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, floor16), v)));
  };
  if (end - p >= 16) {
    for (; end - p >= 16; p += 16) {
      if (unsigned mask = atOrAbove16(p); mask != 0) {
        return p + __builtin_ctz(mask);
      }
    }
    if (p == end) {
      return end;
    }
    const char* at = end - 16;
    unsigned mask = atOrAbove16(at) & ~((1u << (p - at)) - 1);
    return mask != 0 ? at + __builtin_ctz(mask) : end;
  }
#endif
  for (; p < end; ++p) {
    if (static_cast<unsigned char>(*p) >= least) {
      return p;
    }
  }
  return end;
}

namespace scan_detail {

// Takes the set bits of `mask`, bit k standing for offset `at` + k, into
// `offsets`; true when `most` are taken.
inline bool takeBits(unsigned mask, std::size_t at, std::size_t* offsets,
                     int& count, int most) {
  while (mask != 0) {
    offsets[count++] = at + static_cast<std::size_t>(__builtin_ctz(mask));
    if (count == most) {
      return true;
    }
    mask &= mask - 1;
  }
  return false;
}

// findCommas; with kNote, also whether a byte of 0x80 or above is among
// the bytes it loaded (`noted`): a vector's high bits cost one instruction.
template <bool kNote>
inline int findCommasIn(const char* p, std::size_t size, std::size_t* offsets,
                        int most, bool* noted) {
  int count = 0;
  std::size_t i = 0;
  unsigned high = 0;
  auto done = [&] {
    if constexpr (kNote) {
      *noted = high != 0;
    }
    return count;
  };
#if defined(__AVX2__)
  const __m256i comma = _mm256_set1_epi8(',');
  auto commas32 = [&](std::size_t at) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    if constexpr (kNote) {
      high |= static_cast<unsigned>(_mm256_movemask_epi8(v));
    }
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, comma)));
  };
  for (; i + 32 <= size; i += 32) {
    if (takeBits(commas32(i), i, offsets, count, most)) {
      return done();
    }
  }
  if (i < size && size >= 32) {
    // The last bytes in one load that ends at the end, without those seen.
    std::size_t at = size - 32;
    unsigned seen = (1u << (i - at)) - 1;
    takeBits(commas32(at) & ~seen, at, offsets, count, most);
    return done();
  }
#endif
#if defined(__SSE2__)
  const __m128i comma16 = _mm_set1_epi8(',');
  auto commas16 = [&](std::size_t at) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    if constexpr (kNote) {
      high |= static_cast<unsigned>(_mm_movemask_epi8(v));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma16)));
  };
  for (; i + 16 <= size; i += 16) {
    if (takeBits(commas16(i), i, offsets, count, most)) {
      return done();
    }
  }
  if (i < size && size >= 16) {
    std::size_t at = size - 16;
    unsigned seen = (1u << (i - at)) - 1;
    takeBits(commas16(at) & ~seen, at, offsets, count, most);
    return done();
  }
#endif
  for (; i < size; ++i) {
    if constexpr (kNote) {
      high |= static_cast<unsigned char>(p[i]) & 0x80u;
    }
    if (p[i] == ',') {
      offsets[count++] = i;
      if (count == most) {
        return done();
      }
    }
  }
  return done();
}

}  // namespace scan_detail

/// Puts the offsets of the first `most` commas of [p, p + size) into
/// `offsets` and returns how many there are.
inline int findCommas(const char* p, std::size_t size, std::size_t* offsets,
                      int most) {
  return scan_detail::findCommasIn<false>(p, size, offsets, most, nullptr);
}

/// findCommas, and in `highByte` whether a byte of 0x80 or above lies among
/// the bytes it read: true for one up to the last comma it gives (every
/// byte when it gives fewer than `most`), false for none in [p, p + size),
/// and either for one past the last comma.
inline int findCommasNotingHighBytes(const char* p, std::size_t size,
                                     std::size_t* offsets, int most,
                                     bool& highByte) {
  return scan_detail::findCommasIn<true>(p, size, offsets, most, &highByte);
}

/// Copies `size` bytes. Fields are short: two overlapping fixed-size copies
/// move them without a call, and without touching a byte outside either
/// side.
inline void copyShort(char* to, const char* from, std::size_t size) {
  if (size >= 16 && size <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8 && size < 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4 && size < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 32) {
    std::memcpy(to, from, size);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

}  // namespace tarnvek
