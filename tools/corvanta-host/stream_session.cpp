/*
 * Runs the host side of a stream. ASIO callbacks carry no context, so the constructor registers
 * the one live session in activeSession and the static bufferSwitch forwards to it. The
 * constructor preallocates the switch times and per-input recordings. createBuffers lists the
 * inputs and then the outputs, and onSwitch relies on that layout to find output c at index inputs
 * + c. Each switch keeps its time and input halves up to maxSwitches, fills every output half from
 * the signal, optionally calls outputReady, and counts the switch last. performanceCounterNs
 * supplies the nanosecond clock.
 */
#include "stream_session.h"

#include <winapi/include/winapi.h>

#include "wav_file.h"

namespace {
// The callbacks carry no context: one session at a time.
std::atomic<StreamSession*> activeSession{nullptr};
} // namespace

std::int64_t performanceCounterNs() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return static_cast<std::int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const auto ticks = static_cast<std::int64_t>(now.QuadPart);
  // Dividing before multiplying keeps ticks * 1e9 from overflowing. At 10 MHz and 25,000,000 ticks
  // this gives 2 x 1e9 + 5,000,000 x 1e9 / 1e7 = 2.5e9 ns.
  return ticks / frequency * 1'000'000'000 + ticks % frequency * 1'000'000'000 / frequency;
}

StreamSession::StreamSession(IASIO& driver, const Plan& plan) : driver_(driver), plan_(plan) {
  callbacks_.bufferSwitch = &StreamSession::bufferSwitch;
  callbacks_.asioMessage = &StreamSession::asioMessage;
  // The callback appends to these on the streaming thread. Filled once and emptied here,
  // their pages are in memory before the stream starts, so the callback never waits for
  // the system to supply one.
  times_.resize(static_cast<std::size_t>(plan.maxSwitches));
  // clear keeps the capacity just reserved, so the push_back calls in onSwitch do not reallocate.
  times_.clear();
  recordings_.resize(static_cast<std::size_t>(plan.inputs));
  for (auto& recording : recordings_) {
    recording.resize(static_cast<std::size_t>(plan.maxSwitches * plan.frames * plan.sampleBytes));
    recording.clear();
  }
  activeSession = this;
}

StreamSession::~StreamSession() { activeSession = nullptr; }

ASIOError StreamSession::createBuffers() {
  infos_.clear();
  for (std::int32_t c = 0; c < plan_.inputs; ++c) {
    // Inputs come first: onSwitch reads input c at index c and output c at index inputs + c.
    infos_.push_back({ASIOTrue, c, {}});
  }
  for (std::int32_t c = 0; c < plan_.outputs; ++c) {
    infos_.push_back({ASIOFalse, c, {}});
  }
  return driver_.createBuffers(infos_.data(), static_cast<std::int32_t>(infos_.size()), plan_.frames,
                               &callbacks_);
}

const std::vector<std::uint8_t>& StreamSession::recording(std::int32_t channel) const {
  return recordings_[static_cast<std::size_t>(channel)];
}

void StreamSession::bufferSwitch(std::int32_t index, ASIOBool) {
  if (StreamSession* session = activeSession.load()) {
    session->onSwitch(index);
  }
}

std::int32_t StreamSession::asioMessage(std::int32_t selector, std::int32_t value, void*, double*) {
  // Answers what a simple host supports; a reset request is declined (the run just ends).
  if (selector == kAsioSelectorSupported) {
    // Only the engine version and time-info selectors are reported as supported.
    return value == kAsioEngineVersion || value == kAsioSupportsTimeInfo ? 1 : 0;
  }
  return selector == kAsioEngineVersion ? 2 : 0;
}

void StreamSession::onSwitch(std::int32_t index) {
  // Past maxSwitches the outputs are still filled and counted, but nothing more is appended, so
  // the preallocated storage is never outgrown.
  const bool keep = switches() < plan_.maxSwitches;
  if (keep) {
    times_.push_back(performanceCounterNs());
    for (std::int32_t c = 0; c < plan_.inputs; ++c) {
      const auto* half = static_cast<const std::uint8_t*>(infos_[static_cast<std::size_t>(c)].buffers[index]);
      auto& recording = recordings_[static_cast<std::size_t>(c)];
      recording.insert(recording.end(), half, half + plan_.frames * plan_.sampleBytes);
    }
  }
  for (std::int32_t c = 0; c < plan_.outputs; ++c) {
    auto* half =
        static_cast<std::uint8_t*>(infos_[static_cast<std::size_t>(plan_.inputs + c)].buffers[index]);
    for (std::int32_t f = 0; f < plan_.frames; ++f) {
      // played_ + f gives each frame a running sample index across switches, so the signal
      // continues unbroken from one half to the next.
      writeSample(half + f * plan_.sampleBytes, plan_.sampleBytes, plan_.signal->sample(c, played_ + f));
    }
  }
  played_ += plan_.frames;
  if (plan_.busyMs > 0) {
    Sleep(static_cast<DWORD>(plan_.busyMs));
  }
  if (plan_.useOutputReady && driver_.outputReady() != ASE_OK) {
    ++outputReadyRefusals_;
  }
  // Counted last, with release ordering, so a reader that sees the new count also sees the time
  // and data pushed for that switch.
  switches_.fetch_add(1, std::memory_order_acq_rel);
}
