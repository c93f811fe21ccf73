// Clocks: GetTickCount(64), QueryPerformanceCounter/Frequency. All run from the host's
// monotonic clock; timeGetTime (winmm) runs from its coarse reading, so it trails
// GetTickCount by less than one step of that clock.
#include <winapi/emu/internal/clocks.h>
#include <winapi/emu/internal/errors.h>

#include <ctime>

namespace {
// The performance counter ticks at 10 MHz, as on current Windows.
constexpr LONGLONG kPerformanceFrequency = 10'000'000;

timespec monotonic(clockid_t clock = CLOCK_MONOTONIC) {
  timespec now;
  clock_gettime(clock, &now);
  return now;
}
} // namespace

namespace kxemu {

ULONGLONG monotonicMilliseconds(bool coarse) {
  const timespec now = monotonic(coarse ? CLOCK_MONOTONIC_COARSE : CLOCK_MONOTONIC);
  return static_cast<ULONGLONG>(now.tv_sec) * 1000u + static_cast<ULONGLONG>(now.tv_nsec) / 1'000'000u;
}

UINT coarseStepMilliseconds() {
  static const UINT step = [] {
    timespec resolution{};
    clock_getres(CLOCK_MONOTONIC_COARSE, &resolution);
    const long long ns = static_cast<long long>(resolution.tv_sec) * 1'000'000'000 + resolution.tv_nsec;
    return static_cast<UINT>((ns + 999'999) / 1'000'000);
  }();
  return step;
}

} // namespace kxemu

extern "C" ULONGLONG WINAPI GetTickCount64() { return kxemu::monotonicMilliseconds(false); }

extern "C" DWORD WINAPI GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

extern "C" BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) {
    return kxemu::fail(ERROR_NOACCESS, FALSE);
  }
  const timespec now = monotonic();
  count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * kPerformanceFrequency + now.tv_nsec / 100;
  return TRUE;
}

extern "C" BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) {
    return kxemu::fail(ERROR_NOACCESS, FALSE);
  }
  frequency->QuadPart = kPerformanceFrequency;
  return TRUE;
}
