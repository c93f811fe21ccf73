#include <driver/stream/stream_clock.h>
#include <winapi/include/winapi.h>

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
} // namespace

std::int64_t StreamClock::systemTimeNs() { return std::int64_t{timeGetTime()} * 1'000'000; }

StreamClock::Change::Change(StreamClock& clock) : clock_(clock) {
  while (clock_.changing_.test_and_set(std::memory_order_acquire)) {
    // Only the host's thread and the streaming thread change the clock, each briefly.
  }
}

StreamClock::Change::~Change() {
  // A reading that sees any of these values sees the odd sequence too, and is taken again.
  const std::uint32_t sequence = clock_.sequence_.load(std::memory_order_relaxed);
  clock_.sequence_.store(sequence + 1, std::memory_order_relaxed);
  clock_.readPosition_.store(clock_.position_, std::memory_order_release);
  clock_.readTime_.store(clock_.smoothedTime_ - clock_.halfInputLatency_, std::memory_order_release);
  clock_.sequence_.store(sequence + 2, std::memory_order_release);
  clock_.changing_.clear(std::memory_order_release);
}

StreamClock::Reading StreamClock::read() const {
  for (;;) {
    const std::uint32_t before = sequence_.load(std::memory_order_acquire);
    const Reading reading{readPosition_.load(std::memory_order_acquire),
                          readTime_.load(std::memory_order_acquire)};
    if (before % 2 == 0 && sequence_.load(std::memory_order_relaxed) == before) {
      return reading;
    }
  }
}

void StreamClock::reset(std::int32_t bufferSize, std::int32_t rate, std::int32_t inputLatency) {
  const Change change(*this);
  bufferSize_ = bufferSize;
  rate_ = rate;
  inputLatency_ = inputLatency;
  const std::int64_t period = rate != 0 ? std::int64_t{bufferSize} * kNsPerSecond / rate : 0;
  for (std::int64_t& entry : history_) {
    entry = period;
  }
  periodSum_ = kHistory * period;
  halfInputLatency_ = rate != 0 ? std::int64_t{inputLatency} * kNsPerSecond / rate / 2 : 0;
  historyIndex_ = 0;
  firstTick_ = true;
}

void StreamClock::tick(std::int64_t nowNs) {
  const Change change(*this);
  if (firstTick_) {
    firstTick_ = false;
    position_ = 0;
    lastTick_ = nowNs;
    smoothedTime_ = nowNs;
    return;
  }
  position_ += bufferSize_;
  const std::int64_t delta = nowNs - lastTick_;
  periodSum_ += delta - history_[historyIndex_];
  history_[historyIndex_] = delta;
  historyIndex_ = static_cast<std::int16_t>(historyIndex_ + 1 == kHistory ? 0 : historyIndex_ + 1);
  smoothedTime_ += periodSum_ / kHistory;
  lastTick_ = nowNs;
}

void StreamClock::advance(std::int32_t milliseconds) {
  // A clock that was never given a buffer size cannot turn milliseconds into periods.
  const Change change(*this);
  if (milliseconds <= 0 || bufferSize_ == 0) {
    return;
  }
  const std::int64_t shift =
      std::int64_t{milliseconds} * rate_ * (periodSum_ / kHistory) / (std::int64_t{bufferSize_} * 1000);
  smoothedTime_ += shift;
  lastTick_ += shift;
}
