// Clocks: tick count, multimedia time, performance counter.
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#ifndef _WIN32
#include <ctime>
#endif

namespace {

// The smallest step between two different readings of timeGetTime while it moves on by
// 60 ms.
DWORD smallestMultimediaClockStep() {
  const DWORD start = timeGetTime();
  DWORD last = start;
  DWORD smallest = 0xFFFFFFFFu;
  while (last - start < 60) {
    const DWORD now = timeGetTime();
    if (now != last) {
      smallest = std::min(smallest, now - last);
      last = now;
    }
  }
  return smallest;
}

TEST(Clocks, AdvanceWithSleep) {
  const DWORD tick = GetTickCount();
  const DWORD mm = timeGetTime();
  LARGE_INTEGER before, after, frequency;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_GT(frequency.QuadPart, 0);
  QueryPerformanceCounter(&before);
  Sleep(100);
  QueryPerformanceCounter(&after);
  EXPECT_GE(GetTickCount() - tick, 70u); // Wine's tick count moves in steps of about 16 ms
  EXPECT_GE(timeGetTime() - mm, 70u);
  EXPECT_LT(timeGetTime() - mm, 5000u);
  const double ms = static_cast<double>(after.QuadPart - before.QuadPart) * 1000.0 /
                    static_cast<double>(frequency.QuadPart);
  EXPECT_GE(ms, 90.0);
  EXPECT_GE(GetTickCount64(), static_cast<ULONGLONG>(0));
}

TEST(Clocks, APeriodRequestMakesTheMultimediaClockAsFine) {
  ASSERT_EQ(timeBeginPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
  const DWORD step = smallestMultimediaClockStep();
  EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
  // Wine moves the clock on in its own ticks of about 16 ms whatever is asked; Windows (and
  // the emulation) in the period asked for.
  if (!kxtest::runningUnderWine()) {
    EXPECT_EQ(step, 1u);
  }
}

#ifndef _WIN32
// Without a request the emulation reads the host's coarse clock, the cheap one the host moves
// on at each timer interrupt: it trails the tick count and moves in the coarse clock's steps.
TEST(Clocks, WithoutARequestTheMultimediaClockIsTheCoarseOne) {
  timespec resolution{};
  ASSERT_EQ(clock_getres(CLOCK_MONOTONIC_COARSE, &resolution), 0);
  const auto coarseStep =
      static_cast<DWORD>((resolution.tv_sec * 1'000'000'000LL + resolution.tv_nsec + 999'999) / 1'000'000);
  for (int i = 0; i < 1000; ++i) {
    const DWORD multimedia = timeGetTime();
    const DWORD tick = GetTickCount();
    ASSERT_GE(static_cast<LONG>(tick - multimedia), 0) << "never ahead of the tick count";
  }
  if (coarseStep > 1) {
    // The host's coarse steps are whole timer periods, give or take the rounding to ms.
    EXPECT_GE(smallestMultimediaClockStep(), coarseStep - 1);
  }
}
#endif

TEST(Clocks, TimerPeriods) {
  EXPECT_EQ(timeBeginPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
  EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
  EXPECT_EQ(timeBeginPeriod(0), static_cast<MMRESULT>(TIMERR_NOCANDO));
  TIMECAPS caps{};
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), static_cast<MMRESULT>(TIMERR_NOERROR));
  EXPECT_GE(caps.wPeriodMin, 1u);
}

} // namespace
