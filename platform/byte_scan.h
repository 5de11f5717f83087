// platform/byte_scan.h: the two byte searches the conversion spends its
// time in, a vector at a time: SSE2 on every x86-64, AVX2 where the build
// may use it (TARNVEK_CPU=modern), a plain loop elsewhere.
#pragma once

#include <cstddef>

#if defined(__AVX2__) || defined(__SSE2__)
#include <immintrin.h>
#endif

namespace tarnvek {

/// The first CR, LF, NUL or byte 26 in [p, end), or end.
inline const char* findLineByte(const char* p, const char* end) {
#if defined(__AVX2__)
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i nul = _mm256_setzero_si256();
  const __m256i eof = _mm256_set1_epi8(26);
  while (end - p >= 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i hit = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)),
        _mm256_or_si256(_mm256_cmpeq_epi8(v, nul), _mm256_cmpeq_epi8(v, eof)));
    unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
    if (mask != 0) {
      return p + __builtin_ctz(mask);
    }
    p += 32;
  }
#endif
#if defined(__SSE2__)
  const __m128i cr16 = _mm_set1_epi8('\r');
  const __m128i lf16 = _mm_set1_epi8('\n');
  const __m128i nul16 = _mm_setzero_si128();
  const __m128i eof16 = _mm_set1_epi8(26);
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, cr16), _mm_cmpeq_epi8(v, lf16)),
        _mm_or_si128(_mm_cmpeq_epi8(v, nul16), _mm_cmpeq_epi8(v, eof16)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) {
      return p + __builtin_ctz(mask);
    }
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    char c = *p;
    if (c == '\r' || c == '\n' || c == '\0' || c == 26) {
      return p;
    }
  }
  return end;
}

/// Puts the offsets of the first `most` commas of [p, p + size) into
/// `offsets` and returns how many there are.
inline int findCommas(const char* p, std::size_t size, std::size_t* offsets,
                      int most) {
  int count = 0;
  std::size_t i = 0;
#if defined(__AVX2__)
  const __m256i comma = _mm256_set1_epi8(',');
  for (; i + 32 <= size; i += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    unsigned mask = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, comma)));
    while (mask != 0) {
      offsets[count++] = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (count == most) {
        return count;
      }
      mask &= mask - 1;
    }
  }
#endif
#if defined(__SSE2__)
  const __m128i comma16 = _mm_set1_epi8(',');
  for (; i + 16 <= size; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma16)));
    while (mask != 0) {
      offsets[count++] = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (count == most) {
        return count;
      }
      mask &= mask - 1;
    }
  }
#endif
  for (; i < size; ++i) {
    if (p[i] == ',') {
      offsets[count++] = i;
      if (count == most) {
        return count;
      }
    }
  }
  return count;
}

}  // namespace tarnvek
