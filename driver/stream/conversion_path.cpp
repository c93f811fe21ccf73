#include <driver/stream/conversion_path.h>

#include <cpuid.h>

namespace {

constexpr unsigned kSse2 = 1u << 26;    // leaf 1, edx
constexpr unsigned kSsse3 = 1u << 9;    // leaf 1, ecx
constexpr unsigned kOsXsave = 1u << 27; // leaf 1, ecx: xgetbv tells what the system saves
constexpr unsigned kAvx = 1u << 28;     // leaf 1, ecx
constexpr unsigned kAvx2 = 1u << 5;     // leaf 7, ebx
constexpr unsigned kXmmYmmState = 0x6;  // xgetbv(0): SSE and AVX registers saved on switches

// Written out: the intrinsic wants the xsave target in every caller.
unsigned extendedControlRegister() {
  unsigned low = 0;
  unsigned high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

bool systemSavesYmm(unsigned leaf1Ecx) {
  return (leaf1Ecx & kOsXsave) != 0 && (extendedControlRegister() & kXmmYmmState) == kXmmYmmState;
}

ConversionPath detect() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (edx & kSse2) == 0) {
    return ConversionPath::Scalar;
  }
  if ((ecx & kSsse3) == 0) {
    return ConversionPath::Sse2;
  }
  const unsigned leaf1Ecx = ecx;
  if ((leaf1Ecx & kAvx) == 0 || !systemSavesYmm(leaf1Ecx) ||
      __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 || (ebx & kAvx2) == 0) {
    return ConversionPath::Ssse3;
  }
  return ConversionPath::Avx2;
}

} // namespace

ConversionPath machinePath() {
  static const ConversionPath path = detect();
  return path;
}

ConversionPath availablePath(ConversionPath wanted) {
  return wanted < machinePath() ? wanted : machinePath();
}
