// Included once per instruction set, after KX_VECTOR_TARGET names it; everything here has
// internal linkage, so each inclusion is a separate copy built for its own set.
#include <cstdint>
#include <emmintrin.h>
#include <tmmintrin.h>

// Every operation is inlined into the member it serves: out of line, registers would pass
// through memory.
#ifndef KX_VECTOR_INLINE
#define KX_VECTOR_INLINE inline __attribute__((always_inline)) KX_VECTOR_TARGET
#endif

namespace {

// 128-bit registers: one lane. Byte shuffles (SSSE3) only where Shuffle is set; code for
// the other set never instantiates them.
template <bool Shuffle>
struct Ops128 {
  using V = __m128i;
  static constexpr int kLanes = 1;
  static constexpr bool kShuffle = Shuffle;

  static KX_VECTOR_INLINE V zero() { return _mm_setzero_si128(); }
  // Nothing to clear: 128-bit code leaves the upper register halves as it found them.
  static KX_VECTOR_INLINE void clearUpperHalves() {}
  static KX_VECTOR_INLINE V bytes(const std::int8_t* pattern) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  }
  template <int LaneBytes>
  static KX_VECTOR_INLINE V loadLanes(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  template <int Lane>
  static KX_VECTOR_INLINE void storeLane(std::uint8_t* p, V v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
  static KX_VECTOR_INLINE void storeWhole(std::uint8_t* p, V v) { storeLane<0>(p, v); }
  static KX_VECTOR_INLINE V loadWhole(const std::uint8_t* p) { return loadLanes<16>(p); }
  // Registers of whole frames in memory order from registers of the lanes' first and
  // second halves, and back: one lane is both.
  static KX_VECTOR_INLINE void swapHalves(V a, V b, V& x, V& y) {
    x = a;
    y = b;
  }

  // The bits of both: registers whose other bytes are zero put together.
  static KX_VECTOR_INLINE V merge(V a, V b) { return _mm_or_si128(a, b); }

  static KX_VECTOR_INLINE V lo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
  static KX_VECTOR_INLINE V hi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
  static KX_VECTOR_INLINE V lo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
  static KX_VECTOR_INLINE V hi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
  static KX_VECTOR_INLINE V lo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
  static KX_VECTOR_INLINE V hi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
  // Two 32-bit elements of a, then two of b, as the four two-bit fields of Pick choose.
  template <int Pick>
  static KX_VECTOR_INLINE V pick32(V a, V b) {
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), Pick));
  }
  // One 64-bit element of a, then one of b.
  template <int Pick>
  static KX_VECTOR_INLINE V pick64(V a, V b) {
    return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(b), Pick));
  }
  // The upper halves of the 32-bit elements of a, then of b, as 16-bit elements.
  static KX_VECTOR_INLINE V upperHalves(V a, V b) {
    return _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
  }
  static KX_VECTOR_INLINE V lowerHalves(V a, V b) {
    return upperHalves(_mm_slli_epi32(a, 16), _mm_slli_epi32(b, 16));
  }
  // Each 32-bit element's lower half moved up, its upper half kept, and both joined back:
  // a pair of 16-bit samples to and from two samples of 32 bits.
  static KX_VECTOR_INLINE V lowerHalfUp(V v) { return _mm_slli_epi32(v, 16); }
  static KX_VECTOR_INLINE V upperHalfOnly(V v) { return _mm_and_si128(v, _mm_set1_epi32(-65536)); }
  static KX_VECTOR_INLINE V halvesOf(V lower, V upper) {
    return _mm_or_si128(_mm_srli_epi32(lower, 16), upperHalfOnly(upper));
  }
  template <bool Enabled = Shuffle>
  static KX_VECTOR_INLINE V shuffle(V v, V pattern) {
    static_assert(Enabled);
    return _mm_shuffle_epi8(v, pattern);
  }
};

} // namespace
