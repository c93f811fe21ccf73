// Included by the AVX2 members after KX_VECTOR_TARGET names the set; internal linkage, as
// the 128-bit operations.
#include <cstdint>
#include <immintrin.h>

// Every operation is inlined into the member it serves: out of line, registers would pass
// through memory.
#ifndef KX_VECTOR_INLINE
#define KX_VECTOR_INLINE inline __attribute__((always_inline)) KX_VECTOR_TARGET
#endif

namespace {

// 256-bit registers as two 128-bit lanes that work side by side: every operation but the
// loads and stores stays inside its lane, so the code written for one lane serves both.
// Lane 1 holds the block of frames that follows lane 0's.
struct Ops256 {
  using V = __m256i;
  static constexpr int kLanes = 2;
  static constexpr bool kShuffle = true;

  static KX_VECTOR_INLINE V zero() { return _mm256_setzero_si256(); }
  // Spelled out: GCC clears them on return by itself only from -O2 on.
  static KX_VECTOR_INLINE void clearUpperHalves() { _mm256_zeroupper(); }
  static KX_VECTOR_INLINE V bytes(const std::int8_t* pattern) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern)));
  }
  // Lane 1 from LaneBytes further on: in one load where the lanes meet.
  template <int LaneBytes>
  static KX_VECTOR_INLINE V loadLanes(const std::uint8_t* p) {
    if constexpr (LaneBytes == 16) {
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    } else {
      return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + LaneBytes),
                                 reinterpret_cast<const __m128i*>(p));
    }
  }
  template <int Lane>
  static KX_VECTOR_INLINE void storeLane(std::uint8_t* p, V v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_extracti128_si256(v, Lane));
  }
  static KX_VECTOR_INLINE void storeWhole(std::uint8_t* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  static KX_VECTOR_INLINE V loadWhole(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  // Registers of whole frames in memory order (x: both lanes' first halves) from registers
  // of the lanes' first halves (a) and second halves (b), and back: the same exchange.
  static KX_VECTOR_INLINE void swapHalves(V a, V b, V& x, V& y) {
    x = _mm256_permute2x128_si256(a, b, 0x20);
    y = _mm256_permute2x128_si256(a, b, 0x31);
  }

  // The bits of both: registers whose other bytes are zero put together.
  static KX_VECTOR_INLINE V merge(V a, V b) { return _mm256_or_si256(a, b); }

  static KX_VECTOR_INLINE V lo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
  static KX_VECTOR_INLINE V hi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
  static KX_VECTOR_INLINE V lo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
  static KX_VECTOR_INLINE V hi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
  static KX_VECTOR_INLINE V lo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
  static KX_VECTOR_INLINE V hi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
  template <int Pick>
  static KX_VECTOR_INLINE V pick32(V a, V b) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), Pick));
  }
  template <int Pick>
  static KX_VECTOR_INLINE V pick64(V a, V b) {
    return _mm256_castpd_si256(
        _mm256_shuffle_pd(_mm256_castsi256_pd(a), _mm256_castsi256_pd(b), Pick | Pick << 2));
  }
  static KX_VECTOR_INLINE V upperHalves(V a, V b) {
    return _mm256_packs_epi32(_mm256_srai_epi32(a, 16), _mm256_srai_epi32(b, 16));
  }
  static KX_VECTOR_INLINE V lowerHalves(V a, V b) {
    return upperHalves(_mm256_slli_epi32(a, 16), _mm256_slli_epi32(b, 16));
  }
  static KX_VECTOR_INLINE V lowerHalfUp(V v) { return _mm256_slli_epi32(v, 16); }
  static KX_VECTOR_INLINE V upperHalfOnly(V v) { return _mm256_and_si256(v, _mm256_set1_epi32(-65536)); }
  static KX_VECTOR_INLINE V halvesOf(V lower, V upper) {
    return _mm256_or_si256(_mm256_srli_epi32(lower, 16), upperHalfOnly(upper));
  }
  static KX_VECTOR_INLINE V shuffle(V v, V pattern) { return _mm256_shuffle_epi8(v, pattern); }
};

} // namespace
