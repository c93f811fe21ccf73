#pragma once

#include <atomic>
#include <cstdint>

// The sample position and its time stamp. The time is smoothed over the last 5000 buffer
// periods, so the jitter of the wake-ups does not reach the host.
//
// The streaming thread moves the clock on while the host's thread reads it, and the host's
// thread resets it now and then: changes are made one at a time, and a reading is the pair
// as one change left it, never half of one (a 32-bit system writes a 64-bit value in two
// halves). A reading never holds up the streaming thread.
class StreamClock {
public:
  static constexpr std::int32_t kHistory = 5000;

  struct Reading {
    std::int64_t position = 0;
    std::int64_t time = 0;
  };

  void reset(std::int32_t bufferSize, std::int32_t rate, std::int32_t inputLatency);
  // Once per buffer switch, at the system time now (nanoseconds).
  void tick(std::int64_t nowNs);
  // Moves the time on by milliseconds the device lost.
  void advance(std::int32_t milliseconds);

  Reading read() const;

  // The system time the clock runs on: the millisecond tick count in nanoseconds.
  static std::int64_t systemTimeNs();

private:
  // Holds off other changes while one runs, and publishes the reading when it ends.
  class Change {
  public:
    explicit Change(StreamClock& clock);
    ~Change();
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

  private:
    StreamClock& clock_;
  };

  std::int64_t lastTick_ = 0;
  std::int64_t smoothedTime_ = 0;
  std::int64_t periodSum_ = 0;
  std::int64_t history_[kHistory] = {};
  std::int64_t position_ = 0;
  std::int64_t halfInputLatency_ = 0;
  std::int16_t historyIndex_ = 0;
  std::int32_t bufferSize_ = 0;
  std::int32_t rate_ = 0;
  std::int32_t inputLatency_ = 0;
  bool firstTick_ = true;

  std::atomic_flag changing_ = ATOMIC_FLAG_INIT;
  // Odd while a change publishes; a reading that saw it change is taken again.
  std::atomic<std::uint32_t> sequence_{0};
  std::atomic<std::int64_t> readPosition_{0};
  std::atomic<std::int64_t> readTime_{0};
};
