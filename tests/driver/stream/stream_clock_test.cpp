// The stream clock: its smoothing of the buffer period, lost milliseconds, resets, and
// readings taken on one thread while another moves the clock on.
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

TEST(StreamClock, AResetShowsItsLatencyAtOnceAndRestartsAtTheNextTick) {
  auto clock = std::make_unique<StreamClock>();
  clock->reset(240, 48000, 480);
  const std::int64_t start = 1'000'000'000;
  clock->tick(start);
  clock->tick(start + kPeriodNs);
  clock->reset(480, 48000, 960); // a period of 10 ms, half the input latency 10 ms
  EXPECT_EQ(clock->read().position, 240) << "a reset moves nothing on";
  EXPECT_EQ(clock->read().time, start + kPeriodNs - 10'000'000) << "the new latency shows at once";
  const std::int64_t restart = start + 7 * kPeriodNs;
  clock->tick(restart);
  EXPECT_EQ(clock->read().position, 0) << "the first tick after a reset";
  EXPECT_EQ(clock->read().time, restart - 10'000'000);
  clock->tick(restart + 2 * kPeriodNs);
  EXPECT_EQ(clock->read().position, 480) << "the new buffer size";
  EXPECT_EQ(clock->read().time, restart + 2 * kPeriodNs - 10'000'000)
      << "smoothed over a history of the new 10 ms period";
  clock->reset(480, 48000, 960);
  clock->advance(4);
  clock->tick(restart + 5 * kPeriodNs);
  EXPECT_EQ(clock->read().position, 0) << "an advance takes the reset up but is no tick";
}

TEST(StreamClock, ResetsOnTheHostsThreadWhileTheStreamingThreadTicks) {
  // Two shapes of the same 5 ms period and ticks 5 ms apart: whichever reset a tick takes up,
  // every reading is the time of a tick that has been, or is being, published. (A shape taken
  // half, 480 frames at 48000 Hz or 240 at 96000 Hz, has another period; the window for that
  // is a few instructions wide, so this run shows it only by chance; the sanitizer build
  // checks the sharing itself.)
  auto clock = std::make_unique<StreamClock>();
  clock->reset(240, 48000, 0);
  std::atomic<std::int64_t> ticked{-1};
  std::atomic<bool> resetting{true};
  std::thread streaming([&] {
    for (std::int64_t n = 0; resetting; ++n) {
      clock->tick(n * kPeriodNs);
      ticked = n * kPeriodNs;
    }
  });
  while (ticked < 0) {
    std::this_thread::yield();
  }
  std::int64_t strays = 0;
  for (int i = 0; i < 20'000; ++i) {
    clock->reset(i % 2 == 0 ? 480 : 240, i % 2 == 0 ? 96000 : 48000, 0);
    const StreamClock::Reading reading = clock->read();
    const std::int64_t latest = ticked;
    strays += reading.time % kPeriodNs != 0 || reading.time > latest + kPeriodNs ? 1 : 0;
  }
  resetting = false;
  streaming.join();
  EXPECT_EQ(strays, 0) << "of 20000 readings, " << ticked / kPeriodNs << " ticks";
}

} // namespace
