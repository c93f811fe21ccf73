// The stream clock: its smoothing of the buffer period, lost milliseconds, and readings taken
// on one thread while another moves the clock on.
#include <driver/stream/stream_clock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr std::int64_t kPeriodNs = 5'000'000; // 240 frames at 48000 Hz

TEST(StreamClock, ExactPeriodsMoveTimeAndPositionInStep) {
  auto clock = std::make_unique<StreamClock>();
  clock->reset(240, 48000, 480);
  const std::int64_t start = 1'000'000'000;
  clock->tick(start);
  EXPECT_EQ(clock->read().position, 0) << "the first switch is position 0";
  const std::int64_t halfLatency = 5'000'000; // 480 frames at 48000 Hz, halved
  EXPECT_EQ(clock->read().time, start - halfLatency);
  for (int n = 1; n <= 3; ++n) {
    clock->tick(start + n * kPeriodNs);
    EXPECT_EQ(clock->read().position, 240 * n);
    EXPECT_EQ(clock->read().time, start + n * kPeriodNs - halfLatency);
  }
  clock->advance(3);
  EXPECT_EQ(clock->read().time, start + 3 * kPeriodNs + 3'000'000 - halfLatency) << "3 ms lost";
  EXPECT_EQ(clock->read().position, 720) << "lost time is no audio";
}

TEST(StreamClock, AReadingIsAlwaysOnePairThatATickLeft) {
  auto clock = std::make_unique<StreamClock>();
  clock->reset(240, 48000, 0);
  clock->tick(0);
  std::atomic<bool> reading{false};
  std::atomic<bool> done{false};
  // The ticks begin once the reader reads: on a loaded machine the streaming thread could
  // otherwise finish all of them before the reader ran at all.
  std::thread streaming([&] {
    while (!reading) {
      std::this_thread::yield();
    }
    for (std::int64_t n = 1; n <= 200'000; ++n) {
      clock->tick(n * kPeriodNs);
    }
    done = true;
  });
  std::int64_t readings = 0;
  std::int64_t mismatched = 0;
  do {
    const StreamClock::Reading now = clock->read();
    mismatched += now.time != now.position / 240 * kPeriodNs ? 1 : 0;
    ++readings;
    reading = true;
  } while (!done);
  streaming.join();
  EXPECT_EQ(mismatched, 0) << "of " << readings << " readings";
}

} // namespace
