/*
 * Turns ticks into a sample position and a smoothed system time for read. reset posts a buffer
 * size and rate under one sequence counter; tick and advance take that reset first, move the
 * position and a moving average of tick periods, then publish both under a second counter. Each
 * counter is odd while its writer is mid-way, so read retries and takeReset skips when it sees one
 * odd or changed.
 */
#include <driver/stream/stream_clock.h>
#include <winapi/include/winapi.h>

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
} // namespace

std::int64_t StreamClock::systemTimeNs() { return std::int64_t{timeGetTime()} * 1'000'000; }

// Each side writes its own sequence only, so a plain increment of it is safe; the release
// stores keep the odd mark ahead of the values and the values ahead of the even one.
void StreamClock::reset(std::int32_t bufferSize, std::int32_t rate, std::int32_t inputLatency) {
  const std::uint32_t sequence = resetSequence_.load(std::memory_order_relaxed);
  resetSequence_.store(sequence + 1, std::memory_order_relaxed);
  resetBufferSize_.store(bufferSize, std::memory_order_release);
  resetRate_.store(rate, std::memory_order_release);
  resetSequence_.store(sequence + 2, std::memory_order_release);
  // Kept outside the sequence: 256 frames of latency at 48000 Hz give 5333333 ns, halved to
  // 2666666.
  halfInputLatency_.store(rate != 0 ? std::int64_t{inputLatency} * kNsPerSecond / rate / 2 : 0,
                          std::memory_order_release);
}

void StreamClock::takeReset() {
  const std::uint32_t sequence = resetSequence_.load(std::memory_order_acquire);
  // Unchanged means taken already; odd means reset is mid-write.
  if (sequence == resetTaken_ || sequence % 2 != 0) {
    return;
  }
  const std::int32_t bufferSize = resetBufferSize_.load(std::memory_order_acquire);
  const std::int32_t rate = resetRate_.load(std::memory_order_acquire);
  // A changed count means the size and rate may come from different resets; they wait for a later
  // call.
  if (resetSequence_.load(std::memory_order_relaxed) != sequence) {
    return;
  }
  resetTaken_ = sequence;
  bufferSize_ = bufferSize;
  rate_ = rate;
  const std::int64_t period = rate != 0 ? std::int64_t{bufferSize} * kNsPerSecond / rate : 0;
  // Every slot starts at the nominal period, 512 frames at 48000 Hz giving 10666666 ns, so the
  // average starts there.
  for (std::int64_t& entry : history_) {
    entry = period;
  }
  periodSum_ = kHistory * period;
  historyIndex_ = 0;
  firstTick_ = true;
}

void StreamClock::publish() {
  const std::uint32_t sequence = readingSequence_.load(std::memory_order_relaxed);
  readingSequence_.store(sequence + 1, std::memory_order_relaxed);
  readPosition_.store(position_, std::memory_order_release);
  readSmoothedTime_.store(smoothedTime_, std::memory_order_release);
  readingSequence_.store(sequence + 2, std::memory_order_release);
}

StreamClock::Reading StreamClock::read() const {
  for (;;) {
    const std::uint32_t before = readingSequence_.load(std::memory_order_acquire);
    const std::int64_t position = readPosition_.load(std::memory_order_acquire);
    const std::int64_t smoothedTime = readSmoothedTime_.load(std::memory_order_acquire);
    if (before % 2 == 0 && readingSequence_.load(std::memory_order_relaxed) == before) {
      return {position, smoothedTime - halfInputLatency_.load(std::memory_order_acquire)};
    }
  }
}

void StreamClock::tick(std::int64_t nowNs) {
  takeReset();
  if (firstTick_) {
    firstTick_ = false;
    position_ = 0;
    lastTick_ = nowNs;
    smoothedTime_ = nowNs;
  } else {
    position_ += bufferSize_;
    const std::int64_t delta = nowNs - lastTick_;
    periodSum_ += delta - history_[historyIndex_];
    history_[historyIndex_] = delta;
    historyIndex_ = static_cast<std::int16_t>(historyIndex_ + 1 == kHistory ? 0 : historyIndex_ + 1);
    // Moving by the average period, not the measured delta, smooths out tick jitter.
    smoothedTime_ += periodSum_ / kHistory;
    lastTick_ = nowNs;
  }
  publish();
}

void StreamClock::advance(std::int32_t milliseconds) {
  takeReset();
  // A clock that was never given a buffer size cannot turn milliseconds into periods.
  if (milliseconds <= 0 || bufferSize_ == 0) {
    return;
  }
  // ms × rate / 1000 frames, over bufferSize, times the average period: 10 ms at 48000 Hz,
  // 480-frame buffers and a 10000000 ns average give 10000000 ns.
  const std::int64_t shift =
      std::int64_t{milliseconds} * rate_ * (periodSum_ / kHistory) / (std::int64_t{bufferSize_} * 1000);
  smoothedTime_ += shift;
  lastTick_ += shift;
  publish();
}
