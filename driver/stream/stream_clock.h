#pragma once

#include <atomic>
#include <cstdint>

// The sample position and its time stamp. The time is smoothed over the last 5000 buffer
// periods, so the jitter of the wake-ups does not reach the host.
//
// The streaming thread alone moves the clock on (tick, advance), as it alone works on the
// device's rings. The host's thread resets it now and then: a reset only leaves the new shape
// behind, and the streaming side takes it up at its next move, so a switch takes no lock and
// never waits. A reading, on any thread, is the pair as one move left it, never half of one
// (a 32-bit system writes a 64-bit value in two halves), and never holds up the streaming
// thread.
class StreamClock {
public:
  static constexpr std::int32_t kHistory = 5000;

  struct Reading {
    std::int64_t position = 0;
    std::int64_t time = 0;
  };

  // On the host's thread.
  void reset(std::int32_t bufferSize, std::int32_t rate, std::int32_t inputLatency);
  // On the streaming thread: once per buffer switch, at the system time now (nanoseconds).
  void tick(std::int64_t nowNs);
  // On the streaming thread: moves the time on by milliseconds the device lost.
  void advance(std::int32_t milliseconds);

  Reading read() const;

  // The system time the clock runs on: the millisecond tick count in nanoseconds.
  static std::int64_t systemTimeNs();

private:
  // Takes up the shape of a reset that came since the last move. One that is being written
  // right now is taken at the move after: the reset then came after this one.
  void takeReset();
  void publish();

  // The streaming side's.
  std::int64_t lastTick_ = 0;
  std::int64_t smoothedTime_ = 0;
  std::int64_t periodSum_ = 0;
  std::int64_t history_[kHistory] = {};
  std::int64_t position_ = 0;
  std::int16_t historyIndex_ = 0;
  std::int32_t bufferSize_ = 0;
  std::int32_t rate_ = 0;
  bool firstTick_ = true;
  std::uint32_t resetTaken_ = 0;

  // What the last reset left; the sequence is odd while a reset writes it.
  std::atomic<std::uint32_t> resetSequence_{0};
  std::atomic<std::int32_t> resetBufferSize_{0};
  std::atomic<std::int32_t> resetRate_{0};
  std::atomic<std::int64_t> halfInputLatency_{0};

  // What the last move left; the sequence is odd while a move publishes it.
  std::atomic<std::uint32_t> readingSequence_{0};
  std::atomic<std::int64_t> readPosition_{0};
  std::atomic<std::int64_t> readSmoothedTime_{0};
};
