// What one shuffle costs on this processor: eight independent chains of each, so the figure
// is the rate the processor issues them at, not their latency. The conversion members lean
// on shuffles, and these figures are why they stop at AVX2: a byte shuffle on 512 bits takes
// as long as two on 256, and a byte permute across two 512-bit registers (VBMI) as long as
// four. A blend of 32-bit elements is listed for comparison. Sets the processor lacks are
// not registered.
#include <benchmark/benchmark.h>

#include <immintrin.h>

// GCC's AVX-512 intrinsics pass an undefined register as the source of the elements a mask
// leaves out, even where no mask is given, and its own analysis takes that for a read of an
// uninitialized value.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

constexpr int kChains = 8;
constexpr int kSteps = 32;

// Printed as the time one operation takes (a rate inverted).
void reportPerOperation(benchmark::State& state) {
  state.counters["per_op"] = benchmark::Counter(static_cast<double>(state.iterations()) * kChains * kSteps,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each chain feeds its result back to its input and stays in its register, so every
// operation is kept and no memory is touched. Written once as a macro: each instruction set
// needs a function built for it.
#define KX_SHUFFLE_CHAINS(name, set, Vector, seed, step)                                                     \
  __attribute__((target(set))) void name(benchmark::State& state) {                                          \
    Vector chain[kChains];                                                                                   \
    _Pragma("GCC unroll 8") for (Vector & v : chain) { v = seed; }                                           \
    for (auto _ : state) {                                                                                   \
      for (int s = 0; s < kSteps; ++s) {                                                                     \
        _Pragma("GCC unroll 8") for (Vector & v : chain) { v = step; }                                       \
      }                                                                                                      \
      _Pragma("GCC unroll 8") for (Vector & v : chain) { __asm__ volatile("" : "+v"(v)); }                   \
    }                                                                                                        \
    reportPerOperation(state);                                                                               \
  }

KX_SHUFFLE_CHAINS(shuffle256, "avx2", __m256i, _mm256_set1_epi8(3),
                  _mm256_shuffle_epi8(v, _mm256_set1_epi8(1)))
KX_SHUFFLE_CHAINS(blend256, "avx2", __m256i, _mm256_set1_epi8(3),
                  _mm256_blend_epi32(v, _mm256_set1_epi8(1), 0x5a))
KX_SHUFFLE_CHAINS(shuffle512, "avx512bw", __m512i, _mm512_set1_epi8(3),
                  _mm512_shuffle_epi8(v, _mm512_set1_epi8(1)))
KX_SHUFFLE_CHAINS(permute512, "avx512bw,avx512vbmi", __m512i, _mm512_set1_epi8(3),
                  _mm512_permutexvar_epi8(_mm512_set1_epi8(1), v))
KX_SHUFFLE_CHAINS(permuteTwo512, "avx512bw,avx512vbmi", __m512i, _mm512_set1_epi8(3),
                  _mm512_permutex2var_epi8(v, _mm512_set1_epi8(65), _mm512_set1_epi8(1)))

} // namespace

int main(int argc, char** argv) {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) {
    benchmark::RegisterBenchmark("vpshufb/256", shuffle256);
    benchmark::RegisterBenchmark("vpblendd/256", blend256);
  }
  if (__builtin_cpu_supports("avx512bw")) {
    benchmark::RegisterBenchmark("vpshufb/512", shuffle512);
  }
  if (__builtin_cpu_supports("avx512vbmi")) {
    benchmark::RegisterBenchmark("vpermb/512", permute512);
    benchmark::RegisterBenchmark("vpermt2b/512", permuteTwo512);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
