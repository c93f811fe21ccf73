/*
 * Runs a thread that alternately reads the simulated devices' stream counters and checks queued
 * captured buffers. It checks only buffers that arrived before that look began. Each buffer is
 * judged by the event book, decoded frame by frame against the continuous numbering, accounted
 * back to the book, and tallied into figures_ under figuresMutex_, which figures() reads from
 * other threads. finish sets a flag, and the thread ends only after a pass begun after the flag
 * left the queue empty.
 */
#include "loopback_check.h"

#include <devsim/include/devsim.h>

#include "frame_code.h"
#include "trace.h"

#include <chrono>

namespace soak {

// thread_ is the last member, so every other member is ready when run starts.
LoopbackCheck::LoopbackCheck(CaptureQueue& queue, EventBook& book, const std::atomic<std::int64_t>& switches,
                             const std::atomic<std::int64_t>& session, ThreadBoard& board)
    : queue_(queue), book_(book), switches_(switches), session_(session), board_(board),
      thread_([this] { run(); }) {}

LoopbackCheck::~LoopbackCheck() { finish(); }

void LoopbackCheck::finish() {
  finish_ = true;
  if (thread_.joinable()) {
    thread_.join();
  }
}

LoopbackFigures LoopbackCheck::figures() const {
  std::lock_guard lock(figuresMutex_);
  return figures_;
}

void LoopbackCheck::run() {
  const int slot = board_.join("soak-check");
  for (;;) {
    // The flag is read before the pass, so a finish arriving mid-pass still gets one more full
    // pass before the loop breaks.
    const bool last = finish_.load();
    board_.doing(slot, "looking at the devices");
    const std::int64_t lookedAt = nowNs();
    watchDevices();
    board_.doing(slot, "checking captured audio");
    while (const CapturedBuffer* buffer = queue_.front()) {
      // Buffers that arrived after this look began wait for the next pass, by which time a
      // shortfall they show is already in the book.
      if (buffer->arrivedNs >= lookedAt) {
        break;
      }
      check(*buffer);
      queue_.release();
    }
    if (last && queue_.front() == nullptr) {
      break;
    }
    board_.leave(slot);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  board_.quit(slot);
}

void LoopbackCheck::watchDevices() {
  const std::int64_t switchNow = switches_.load();
  const std::int64_t session = session_.load();
  bool ranShort = false;
  for (const devsim::DeviceInfo& device : devsim::devices()) {
    const auto info = devsim::streamInfo(device.id);
    if (!info) {
      continue;
    }
    DeviceCounts& seen = devices_[device.id];
    const std::uint64_t shortBytes = info->underrunBytes + info->overrunBytes;
    // A period count that went down belongs to a new stream, so the device's totals compare from
    // zero again.
    if (info->periods < seen.periods) {
      seen = {}; // a new stream started counting afresh
    }
    // Any device whose underrun plus overrun bytes grew since the previous look marks the look as
    // short.
    ranShort = ranShort || shortBytes > seen.shortBytes;
    if (info->streaming != seen.streaming) {
      trace("device %u %s", device.id, info->streaming ? "starts streaming" : "stops streaming");
    }
    seen = {info->periods, shortBytes, info->streaming};
  }
  // Only a shortfall while the host streamed all along counts: a stopping stream runs on
  // with nothing to play. It happened after the previous look began.
  if (ranShort && session % 2 == 1 && session == lastLookSession_) {
    book_.noteSince(Event::DeviceRanShort, lastLookSwitch_);
  }
  // Stored after every look, so the next noteSince spans from the switch this look saw.
  lastLookSwitch_ = switchNow;
  lastLookSession_ = session;
}

void LoopbackCheck::check(const CapturedBuffer& buffer) {
  // A new run drops the alignment, so the first frame of the run cannot be exact; it only sets
  // nextFrame_.
  if (buffer.run != run_) {
    run_ = buffer.run;
    nextFrame_ = -1;
  }
  // Every buffer is judged, even one that cannot be checked, because the book expects judge in
  // switch order.
  const EventBook::Verdict verdict = book_.judge(buffer.switchIndex);
  if (buffer.channels < 2) {
    std::lock_guard lock(figuresMutex_);
    ++figures_.uncheckable;
    return;
  }
  std::int32_t wrongFrames = 0;
  std::string firstWrong;
  for (std::int32_t f = 0; f < buffer.frames; ++f) {
    const std::int16_t* frame = buffer.samples.data() + static_cast<std::ptrdiff_t>(f) * buffer.channels;
    // Captured audio can only be a frame played before this switch: with playedBefore 1024 the
    // decode picks a frame no later than 1023.
    const std::int64_t number = frameNumber(frame, buffer.channels, buffer.playedBefore - 1);
    const bool exact = number >= 0 && number == nextFrame_;
    if (!exact && wrongFrames++ == 0) {
      firstWrong = "frame " + std::to_string(f) + " of " + std::to_string(buffer.frames) + " [" +
                   std::to_string(frame[0]) + ", " + std::to_string(frame[1]) + "]: played frame " +
                   std::to_string(number) + " where " + std::to_string(nextFrame_) + " was due";
    }
    // Any decoded frame realigns the sequence, so a jump from 500 to 900 costs one wrong frame and
    // 901 is exact again; an undecodable frame makes the next one wrong too.
    nextFrame_ = number >= 0 ? number + 1 : -1;
  }
  // The buffer counts as exact only if every frame was.
  book_.account(buffer.switchIndex, buffer.frames, wrongFrames == 0, verdict.blamed);
  // Traces only where the buffers change between exact and wrong, so a long stretch of either
  // gives one line.
  if ((wrongFrames == 0) != lastExact_) {
    lastExact_ = wrongFrames == 0;
    if (tracing()) {
      for (const devsim::DeviceInfo& device : devsim::devices()) {
        if (const auto info = devsim::streamInfo(device.id); info && info->streaming) {
          trace("device %u streams %u Hz %u/%u bits %u/%u channels, %u ms transfers, allowance %d, %llu "
                "periods, "
                "%llu bytes short, %llu lost",
                device.id, info->format.rate, info->format.inputBits, info->format.outputBits,
                info->format.inputChannels, info->format.outputChannels, info->transferMs,
                info->latencyAllowance, static_cast<unsigned long long>(info->periods),
                static_cast<unsigned long long>(info->underrunBytes),
                static_cast<unsigned long long>(info->overrunBytes));
        }
      }
    }
    trace("loopback %s at switch %lld (run %lld, %d channels, %d frames)%s%s", lastExact_ ? "exact" : "WRONG",
          static_cast<long long>(buffer.switchIndex), static_cast<long long>(buffer.run), buffer.channels,
          buffer.frames, lastExact_ ? "" : ": ", firstWrong.c_str());
  }
  std::lock_guard lock(figuresMutex_);
  ++figures_.buffers;
  figures_.samples += std::int64_t{buffer.frames} * buffer.channels;
  // Excused buffers count in buffers and samples but in none of the outside figures.
  if (verdict.excused) {
    return;
  }
  figures_.comparedOutside += std::int64_t{buffer.frames} * buffer.channels;
  // A wrong frame counts all its channels as differing.
  figures_.differingOutside += std::int64_t{wrongFrames} * buffer.channels;
  // Only the first unexcused wrong buffer is described, along with the book's latest window before
  // it.
  if (wrongFrames > 0 && figures_.firstDifference.empty()) {
    figures_.firstDifference = "switch " + std::to_string(buffer.switchIndex) + " of run " +
                               std::to_string(buffer.run) + ", " + firstWrong + " (" +
                               std::to_string(wrongFrames) + " frames out of sequence, " +
                               book_.describe(buffer.switchIndex) + ")";
  }
}

} // namespace soak
