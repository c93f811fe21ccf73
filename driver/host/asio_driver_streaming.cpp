// The driver object's streaming side: the buffer halves, start and stop, the buffer switch
// with its outputReady protocol, and the sample position.
#include <abi/kernel.h>
#include <driver/device/device_manager.h>
#include <driver/device/usb_audio_device.h>
#include <driver/host/asio_driver.h>
#include <driver/host/latency_model.h>
#include <driver/stream/switch_pacing.h>

namespace {

// The converters take frames as a 16-bit value.
constexpr std::int32_t kMaxBufferFrames = 32767;
constexpr DWORD kStopSettleMs = 200;
// The outputReady wait: at most this many sleeps of 1 ms.
constexpr int kOutputReadyPolls = 100;

// Splits a signed 64-bit count into the two 32-bit words through its unsigned bit pattern:
// 0x100000005 gives hi 1 and lo 5, and -1 gives 0xFFFFFFFF in both.
void splitWords(std::int64_t value, ASIOSamples& out) {
  const auto bits = static_cast<std::uint64_t>(value);
  out.hi = static_cast<std::uint32_t>(bits >> 32);
  out.lo = static_cast<std::uint32_t>(bits);
}

} // namespace

// Needs the callbacks from a successful createBuffers, else ASE_NotPresent. Without a current
// device it still returns ASE_OK and leaves running_ true, so restartStreaming can start the
// thread later.
ASIOError AsioDriver::start() {
  if (callbacks_ == nullptr) {
    return ASE_NotPresent;
  }
  // doBufferSwitch returns at once while running_ is false, so no switch runs on half-reset state;
  // the set flag below lets the first switch skip the outputReady wait, and index 0 makes it hand
  // over half 0.
  running_ = false;
  outputReadyFlag_ = true;
  bufferIndex_ = 0;
  clock_.reset(bufferSize_, static_cast<std::int32_t>(sampleRate_), inputLatency_);
  running_ = true;
  if (currentDevice() != nullptr) {
    thread_.startThread(this, true);
    thread_.signalStart();
  }
  return ASE_OK;
}

// running_ is cleared first so that a switch still starting returns at its first check. The settle
// pause and stopStreaming are skipped when stopThread returned false and the manager reports no
// stream. ASE_OK in every case.
ASIOError AsioDriver::stop() {
  running_ = false;
  const bool threadStopped = thread_.stopThread();
  if (deviceManager_ && (threadStopped || deviceManager_->isStreaming())) {
    // Lets the kernel driver finish what it was moving; nothing to wait for when no stream ran.
    Sleep(kStopSettleMs);
    deviceManager_->stopStreaming();
  }
  return ASE_OK;
}

// Starts the switch thread again only when start() left running_ set and a device is current;
// otherwise the thread is stopped. The device stream itself is not touched here.
void AsioDriver::restartStreaming() {
  if (currentDevice() != nullptr && running_) {
    thread_.startThread(this, true);
    thread_.signalStart();
  } else {
    thread_.stopThread();
  }
}

void AsioDriver::deviceLeaving(UsbAudioDevice* device) {
  if (device == currentDevice()) {
    thread_.stopThread();
  }
}

void AsioDriver::deviceGone(UsbAudioDevice* device) {
  // The list belongs to the host's thread: the removal is handed to it.
  deviceManager_->reportGone(device);
}

// With no current device the format check is skipped and the MME mode is passed on unchecked.
void AsioDriver::prepareStream() {
  if (performanceMode_ == kMmePerformanceMode) {
    kernel::FormatReport report{};
    UsbAudioDevice* device = currentDevice();
    if (device != nullptr) {
      device->getFormat(report);
      const kernel::StreamFormat& f = report.format;
      // The MME flag needs 44100 Hz and 16 bits both ways; otherwise this object streams as
      // in the normal mode (the stored setting stays).
      if (f.rate != 44100 || f.inputBits != 16 || f.outputBits != 16) {
        performanceMode_ = kDefaultPerformanceMode;
      }
    }
  }
  // createBuffers accepts only 1 to 32767 frames, which the 16-bit cast keeps unchanged.
  deviceManager_->startStreaming(performanceMode_ == kMmePerformanceMode,
                                 latencyAllowance_ + preferredBufferSize_,
                                 static_cast<std::int16_t>(bufferSize_));
}

// Does nothing without a current device. runSwitches gets the channel shape and three actions:
// advance the sample clock by some milliseconds, do one buffer switch, and re-read the device
// status.
void AsioDriver::runBufferSwitches(StreamStatus& status) {
  UsbAudioDevice* device = currentDevice();
  if (device == nullptr) {
    return;
  }
  const PacingShape shape{numInputs_, numOutputs_, simulatedOutputs_, bufferSize_};
  runSwitches(
      status, shape, maxSwitchesPerWake_, [this](std::int32_t ms) { clock_.advance(ms); },
      [this, device] { doBufferSwitch(*device); }, [device](StreamStatus& s) { device->readStatus(s); });
}

// Each call hands the host one half and flips bufferIndex_, so the host sees halves 0, 1, 0, 1 in
// turn.
void AsioDriver::doBufferSwitch(UsbAudioDevice& device) {
  ASIOCallbacks* callbacks = callbacks_.load(std::memory_order_acquire);
  if (!running_ || callbacks == nullptr) {
    return;
  }
  clock_.tick(StreamClock::systemTimeNs());
  // Once the host is known to use outputReady, a switch waits for a missing call up to the poll
  // limit and then goes on regardless.
  if (!outputReadyFlag_ && hostUsesOutputReady_) {
    for (int poll = 0; poll < kOutputReadyPolls && !outputReadyFlag_; ++poll) {
      Sleep(1);
    }
  }
  // Cleared before the host's bufferSwitch so that only an outputReady call made during this
  // switch sets it again.
  outputReadyFlag_ = false;
  const std::int32_t half = bufferIndex_;
  // Input for this half is filled before the host's bufferSwitch reads it.
  device.transferInput(inputHalves_.described(half), numInputs_, useDithering_);
  if (callbacks->bufferSwitch != nullptr) {
    callbacks->bufferSwitch(half, ASIOTrue);
  }
  if (!hostUsesOutputReady_) {
    outputReadyFlag_ = true;
  }
  // Output for this half is transferred only when the flag is set by the time bufferSwitch
  // returns.
  if (outputReadyFlag_) {
    device.transferOutput(outputHalves_.described(half), numOutputs_, useDithering_);
  }
  bufferIndex_ = 1 - half;
}

ASIOError AsioDriver::getSamplePosition(ASIOSamples* samplePosition, ASIOTimeStamp* timeStamp) {
  if (samplePosition == nullptr || timeStamp == nullptr) {
    return ASE_InvalidParameter;
  }
  const StreamClock::Reading reading = clock_.read();
  splitWords(reading.position, *samplePosition);
  splitWords(reading.time, *timeStamp);
  return ASE_OK;
}

ASIOError AsioDriver::createBuffers(ASIOBufferInfo* bufferInfos, std::int32_t numChannels,
                                    std::int32_t bufferSize, ASIOCallbacks* callbacks) {
  // A size of 0 or 40000 frames gives ASE_InvalidMode before anything changes.
  if (bufferSize < 1 || bufferSize > kMaxBufferFrames) {
    return ASE_InvalidMode;
  }
  if (numChannels < 0 || (numChannels > 0 && bufferInfos == nullptr)) {
    return ASE_InvalidParameter;
  }
  activeInputs_ = 0;
  activeOutputs_ = 0;
  bufferSize_ = bufferSize;
  if (UsbAudioDevice* device = currentDevice()) {
    device->setupConverters(bufferSize_);
  }
  // Halves are allocated for all numInputs_ and numOutputs_ channels, not just the requested ones;
  // on failure disposeBuffers also clears the callbacks and stops streaming.
  if (!inputHalves_.allocate(resolution_, bufferSize_, numInputs_) ||
      !outputHalves_.allocate(resolution_, bufferSize_, numOutputs_)) {
    disposeBuffers();
    return ASE_NoMemory;
  }
  for (std::int32_t i = 0; i < numChannels; ++i) {
    ASIOBufferInfo& info = bufferInfos[i];
    const bool input = info.isInput != ASIOFalse;
    const std::int32_t channels = input ? numInputs_ : numOutputs_;
    std::int32_t& active = input ? activeInputs_ : activeOutputs_;
    // A channel outside the device's count or kMaxChannels, or more entries for one direction than
    // it has channels, disposes everything. The same channel number twice gets the same two
    // buffers.
    if (info.channelNum < 0 || info.channelNum >= channels || info.channelNum >= kMaxChannels ||
        active >= channels) {
      disposeBuffers();
      return ASE_InvalidParameter;
    }
    (input ? inputMap_ : outputMap_)[active] = info.channelNum;
    const HostHalves& halves = input ? inputHalves_ : outputHalves_;
    info.buffers[0] = halves.buffer(0, info.channelNum).data();
    info.buffers[1] = halves.buffer(1, info.channelNum).data();
    ++active;
  }
  callbacks_ = callbacks;
  sleepPeriod_ = computeSleepPeriod(bufferSize_, sampleRate_);
  updateLatencies(false);
  clock_.reset(bufferSize_, static_cast<std::int32_t>(sampleRate_), inputLatency_);
  if (resetOwed_ && callbacks != nullptr && callbacks->asioMessage != nullptr) {
    // The user was told when the request came; the host hears it now.
    resetOwed_ = false;
    callbacks->asioMessage(kAsioResetRequest, 0, nullptr, nullptr);
  }
  return ASE_OK;
}

void AsioDriver::releaseBuffers() {
  inputHalves_.release();
  outputHalves_.release();
  activeInputs_ = 0;
  activeOutputs_ = 0;
}

// Callbacks are cleared before stop() so that a switch reading them afterwards returns at once;
// the halves are released only after stop().
ASIOError AsioDriver::disposeBuffers() {
  callbacks_ = nullptr;
  stop();
  releaseBuffers();
  return ASE_OK;
}

// Learns whether the host uses outputReady. Until then doBufferSwitch sets the flag again before
// returning, so only a call made inside a switch finds it false. The first call just marks the
// method as seen and returns ASE_NotPresent; a later call made inside a switch turns on the
// waiting in doBufferSwitch and returns ASE_OK.
ASIOError AsioDriver::outputReady() {
  if (hostUsesOutputReady_) {
    outputReadyFlag_ = true;
    return ASE_OK;
  }
  if (!outputReadyFlag_ && outputReadySeen_) {
    outputReadyFlag_ = true;
    hostUsesOutputReady_ = true;
    return ASE_OK;
  }
  outputReadySeen_ = true;
  outputReadyFlag_ = true;
  return ASE_NotPresent;
}
