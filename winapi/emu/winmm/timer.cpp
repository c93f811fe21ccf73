// The multimedia clock. Windows moves it on at each timer interrupt, so a reading costs a
// load and is as fine as the timer runs; a period request makes the timer, and so the clock,
// as fine as asked. Here the host's coarse clock is that interrupt-driven clock, and a
// request finer than its step brings the precise clock while it lasts.
#include <winapi/emu/internal/clocks.h>
#include <winapi/emu/internal/errors.h>

#include <atomic>

namespace {
constexpr UINT kMinimumPeriod = 1;
constexpr UINT kMaximumPeriod = 1000000;
// Period requests the coarse clock cannot keep.
std::atomic<int> finePeriodRequests{0};

bool isFine(UINT period) { return period < kxemu::coarseStepMilliseconds(); }
} // namespace

extern "C" DWORD WINAPI timeGetTime() {
  return static_cast<DWORD>(
      kxemu::monotonicMilliseconds(finePeriodRequests.load(std::memory_order_relaxed) == 0));
}

extern "C" MMRESULT WINAPI timeBeginPeriod(UINT period) {
  if (period < kMinimumPeriod || period > kMaximumPeriod) {
    return TIMERR_NOCANDO;
  }
  if (isFine(period)) {
    finePeriodRequests.fetch_add(1);
  }
  return TIMERR_NOERROR;
}

extern "C" MMRESULT WINAPI timeEndPeriod(UINT period) {
  if (period < kMinimumPeriod || period > kMaximumPeriod) {
    return TIMERR_NOCANDO;
  }
  if (isFine(period)) {
    // An end without its beginning ends no other caller's request.
    int requests = finePeriodRequests.load();
    while (requests > 0 && !finePeriodRequests.compare_exchange_weak(requests, requests - 1)) {
    }
  }
  return TIMERR_NOERROR;
}

extern "C" MMRESULT WINAPI timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) {
    return TIMERR_STRUCT;
  }
  caps->wPeriodMin = kMinimumPeriod;
  caps->wPeriodMax = kMaximumPeriod;
  return TIMERR_NOERROR;
}
