// Included once per instruction set, after KX_VECTOR_TARGET names it; everything here has
// internal linkage, so each inclusion is a separate copy built for its own set.
#include <cstdint>
#include <emmintrin.h>
#include <tmmintrin.h>

namespace {

// 128-bit registers: one lane. Byte shuffles (SSSE3) only where Shuffle is set; code for
// the other set never instantiates them.
template <bool Shuffle>
struct Ops128 {
  using V = __m128i;
  static constexpr int kLanes = 1;
  static constexpr bool kShuffle = Shuffle;

  KX_VECTOR_TARGET static V zero() { return _mm_setzero_si128(); }
  KX_VECTOR_TARGET static V bytes(const std::int8_t* pattern) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  }
  template <int LaneBytes>
  KX_VECTOR_TARGET static V loadLanes(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  template <int Lane>
  KX_VECTOR_TARGET static void storeLane(std::uint8_t* p, V v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
  KX_VECTOR_TARGET static void storeWhole(std::uint8_t* p, V v) { storeLane<0>(p, v); }

  KX_VECTOR_TARGET static V lo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
  KX_VECTOR_TARGET static V hi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
  KX_VECTOR_TARGET static V lo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
  KX_VECTOR_TARGET static V hi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
  KX_VECTOR_TARGET static V lo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
  KX_VECTOR_TARGET static V hi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
  // Two 32-bit elements of a, then two of b, as the four two-bit fields of Pick choose.
  template <int Pick>
  KX_VECTOR_TARGET static V pick32(V a, V b) {
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), Pick));
  }
  // One 64-bit element of a, then one of b.
  template <int Pick>
  KX_VECTOR_TARGET static V pick64(V a, V b) {
    return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(b), Pick));
  }
  // The upper halves of the 32-bit elements of a, then of b, as 16-bit elements.
  KX_VECTOR_TARGET static V upperHalves(V a, V b) {
    return _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
  }
  KX_VECTOR_TARGET static V lowerHalves(V a, V b) {
    return upperHalves(_mm_slli_epi32(a, 16), _mm_slli_epi32(b, 16));
  }
  template <bool Enabled = Shuffle>
  KX_VECTOR_TARGET static V shuffle(V v, V pattern) {
    static_assert(Enabled);
    return _mm_shuffle_epi8(v, pattern);
  }
};

} // namespace
