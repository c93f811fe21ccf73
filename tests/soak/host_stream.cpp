/*
 * Serves two threads besides the host's. The driver's streaming thread enters through the static
 * bufferSwitch and asioMessage, which reach the one instance through theHost, and a thread started
 * in the constructor calls outputReady when lateDueNs_ falls due. Each switch copies the input
 * halves of the first loopChannels_ channels, interleaved, into a queue slot, then fills every
 * output half with numbered frames. driver_ and lateDueNs_ are shared with the host thread under
 * lateMutex_. That lets forgetDriver keep both the in-callback and the late outputReady away from
 * a driver about to be released.
 */
#include "host_stream.h"

#include <winapi/include/winapi.h>

#include "frame_code.h"
#include "thread_board.h"
#include "trace.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

namespace soak {
namespace {

// The callbacks carry no context: one host per process.
std::atomic<HostStream*> theHost{nullptr};

} // namespace

// late_ is declared last, so the mutex and condition variable exist before callLate starts; it
// waits until a due time is set.
HostStream::HostStream(CaptureQueue& queue, std::uint64_t seed)
    : queue_(queue), random_(seed), late_([this] { callLate(); }) {
  callbacks_.bufferSwitch = &HostStream::bufferSwitch;
  callbacks_.asioMessage = &HostStream::asioMessage;
  theHost = this;
}

// theHost is cleared first so a callback arriving afterwards does nothing; stop_ is set under the
// lock so callLate sees it before waiting again.
HostStream::~HostStream() {
  theHost = nullptr;
  {
    std::lock_guard lock(lateMutex_);
    stop_ = true;
  }
  lateWake_.notify_all();
  late_.join();
}

// infos_ lists every input, then every output, so input channel c sits at c and output channel c
// at inputs_ + c, as onSwitch reads them.
ASIOError HostStream::createBuffers(IASIO& driver, std::int32_t inputs, std::int32_t outputs,
                                    std::int32_t frames, double rate) {
  {
    std::lock_guard lock(lateMutex_);
    driver_ = &driver;
    lateDueNs_ = 0;
  }
  inputs_ = inputs;
  outputs_ = outputs;
  loopChannels_ = std::min(inputs, outputs);
  frames_ = frames;
  // For example, 256 frames at 48000 Hz give 5333333 ns; a rate of 0 gives 0, so slow switches and
  // late outputReady then do not wait.
  periodNs_ = rate > 0 ? static_cast<std::int64_t>(frames * 1e9 / rate) : 0;
  infos_.clear();
  for (std::int32_t c = 0; c < inputs; ++c) {
    infos_.push_back({ASIOTrue, c, {}});
  }
  for (std::int32_t c = 0; c < outputs; ++c) {
    infos_.push_back({ASIOFalse, c, {}});
  }
  return driver.createBuffers(infos_.data(), static_cast<std::int32_t>(infos_.size()), frames, &callbacks_);
}

void HostStream::forgetDriver() {
  std::lock_guard lock(lateMutex_);
  driver_ = nullptr;
  lateDueNs_ = 0;
}

void HostStream::bufferSwitch(std::int32_t index, ASIOBool) {
  if (HostStream* host = theHost.load()) {
    host->onSwitch(index);
  }
}

// Reset and latency change only raise flags that the host thread takes later; other selectors
// answer 0.
std::int32_t HostStream::asioMessage(std::int32_t selector, std::int32_t value, void*, double*) {
  HostStream* host = theHost.load();
  switch (selector) {
  case kAsioSelectorSupported:
    return value == kAsioResetRequest || value == kAsioEngineVersion || value == kAsioLatenciesChanged ? 1
                                                                                                       : 0;
  case kAsioEngineVersion:
    return 2;
  case kAsioResetRequest:
    trace("driver: asks for a reset");
    // As hosts do: noted here, carried out on the host's own thread.
    if (host != nullptr) {
      host->resetRequested_ = true;
    }
    return 1;
  case kAsioLatenciesChanged:
    trace("driver: latencies changed");
    if (host != nullptr) {
      host->latenciesChanged_ = true;
    }
    return 1;
  default:
    return 0;
  }
}

void HostStream::onSwitch(std::int32_t index) {
  // fetch_add returns the count before this switch, so the first switch is 0; a new run value
  // restarts switchesOfRun_.
  const std::int64_t switchIndex = switches_.fetch_add(1);
  const std::int64_t run = run_.load();
  if (run != runSeen_) {
    runSeen_ = run;
    switchesOfRun_ = 0;
  }
  switchesOfRun_.fetch_add(1);
  lastSwitchNs_ = nowNs();
  const std::int64_t played = played_.load();
  // When reserve gives null the buffer goes unchecked, but output is still written and played_
  // still advances.
  if (CapturedBuffer* slot = queue_.reserve()) {
    slot->switchIndex = switchIndex;
    slot->run = run;
    slot->playedBefore = played;
    slot->channels = loopChannels_;
    slot->frames = frames_;
    for (std::int32_t c = 0; c < loopChannels_; ++c) {
      const auto* half = static_cast<const std::int16_t*>(infos_[static_cast<std::size_t>(c)].buffers[index]);
      for (std::int32_t f = 0; f < frames_; ++f) {
        // Samples are interleaved: frame f of channel c lands at f * loopChannels_ + c.
        slot->samples[static_cast<std::size_t>(f * loopChannels_ + c)] = half[f];
      }
    }
    slot->arrivedNs = nowNs();
    queue_.commit();
  }
  for (std::int32_t c = 0; c < outputs_; ++c) {
    auto* half = static_cast<std::int16_t*>(infos_[static_cast<std::size_t>(inputs_ + c)].buffers[index]);
    for (std::int32_t f = 0; f < frames_; ++f) {
      // played_ is never reset, so frame numbers run on across switches, runs and drivers.
      half[f] = playedSample(c, played + f);
    }
  }
  // The slot already carries the count from before this switch, so the check only accepts frames
  // played on earlier switches.
  played_ = played + frames_;
  if (slow_ && random_.chance(0.3)) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(2 * periodNs_));
  }
  switch (outputReadyUse_.load()) {
  case OutputReadyUse::Inside: {
    std::lock_guard lock(lateMutex_);
    if (driver_ != nullptr) {
      driver_->outputReady();
    }
    break;
  }
  case OutputReadyUse::Late: {
    std::lock_guard lock(lateMutex_);
    // A new due time between now and two periods overwrites any that has not fired, so several
    // Late switches may yield one call.
    lateDueNs_ = nowNs() + random_.between(0, 2 * periodNs_);
    lateWake_.notify_all();
    break;
  }
  case OutputReadyUse::NotUsed:
  case OutputReadyUse::Never:
    break;
  }
}

// Sleeps while nothing is due and wakes for a new due time or stop. outputReady is called holding
// lateMutex_, so forgetDriver waits for a call in progress to return.
void HostStream::callLate() {
  pthread_setname_np(pthread_self(), "soak-late");
  std::unique_lock lock(lateMutex_);
  while (!stop_) {
    if (lateDueNs_ == 0) {
      lateWake_.wait(lock);
      continue;
    }
    const std::int64_t wait = lateDueNs_ - nowNs();
    if (wait > 0) {
      lateWake_.wait_for(lock, std::chrono::nanoseconds(wait));
      continue;
    }
    // Clearing the due time before the call makes each due time fire at most once.
    lateDueNs_ = 0;
    if (driver_ != nullptr) {
      driver_->outputReady();
    }
  }
}

} // namespace soak
