/*
 * Answers the host's ASIO calls from fields filled in two steps: the constructor reads the
 * registry settings and the performance mode's preset, then init has the device manager enumerate
 * and takes rate, channel counts and transfer length from the current device's format report. With
 * no device, init puts in 44.1 kHz, two inputs and two simulated outputs instead. Until init has
 * run, latencies and rate are the constructor's placeholders. Changes the host must hear of go out
 * through its asioMessage callback, and a request it refuses ends in a message box asking for a
 * restart.
 */
#include <abi/kernel.h>
#include <driver/device/device_manager.h>
#include <driver/device/usb_audio_device.h>
#include <driver/host/asio_driver.h>
#include <driver/host/driver_identity.h>
#include <driver/host/latency_model.h>
#include <driver/panel/control_panel_dialog.h>
#include <driver/toolkit/message_box.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Set by every init, repeated ones included, and read by parentWindow; being file-scope, it is one
// window for all driver objects in the process.
HWND latestParentWindow = nullptr;

constexpr const char* kNoHardware = "USB hardware not found.";
constexpr double kFallbackRate = 44100.0;
constexpr std::int32_t kFallbackChannels = 2;
constexpr std::int32_t kFallbackTransferMs = 5;
// The USB transfers of family 3 devices and the bytes one transfer may carry.
constexpr std::int32_t kFamily3MaxTransferMs = 5;
// takeDeviceFormat shortens the transfer until both directions' bytes for one transfer fit in
// this.
constexpr std::int64_t kMaxTransferBytes = 4096;

// Channels as the host sees them: raised to an even number, and no more than there are
// halves for.
std::int32_t hostChannels(std::uint32_t deviceChannels) {
  // Odd counts gain one channel and the result is capped at kMaxChannels: 5 becomes 6, 6 stays 6,
  // 0 stays 0.
  const std::uint32_t even = deviceChannels + (deviceChannels % 2);
  return static_cast<std::int32_t>(even < AsioDriver::kMaxChannels ? even : AsioDriver::kMaxChannels);
}

// Copies as much of text as fits in size bytes, always terminated.
void copyText(char* target, std::size_t size, const char* text) {
  // Bounded by size - 1 so the terminator always has room; size must be at least one.
  const std::size_t n = strnlen(text, size - 1);
  std::memcpy(target, text, n);
  target[n] = '\0';
}

bool isValidResolution(std::int32_t bits) { return bits == 16 || bits == 24 || bits == 32; }

} // namespace

HWND AsioDriver::parentWindow() { return latestParentWindow; }

void AsioDriver::showRestartMessage() {
  KxMessageBox().show(KxMessageBox::kError,
                      KxString("You must restart the application to activate the changes."),
                      KxString("ASIO Driver"));
}

// On a failed allocation the caller gets null and result is left as it was; the constructor never
// writes it.
IUnknown* AsioDriver::create(IUnknown* outer, HRESULT* result) {
  auto* driver = new (std::nothrow) AsioDriver(outer, result);
  return driver != nullptr ? driver->nonDelegatingUnknown() : nullptr;
}

// readSettings runs first because the preset is chosen by the performance mode it reads. The
// preset then sets the buffer size, allowance, transfer length and switches per wake-up. The
// latencies here assume one buffer out and two in at 44.1 kHz until updateLatencies replaces them.
AsioDriver::AsioDriver(IUnknown* outer, HRESULT* /*result*/)
    : KxUnknown(outer), settingsKey_(KxString(kSettingsPath)) {
  readSettings();
  const PerformancePreset preset = performancePreset(performanceMode_);
  preferredBufferSize_ = preset.preferredBufferSize;
  latencyAllowance_ = preset.latencyAllowance;
  transferMs_ = preset.transferMs;
  maxSwitchesPerWake_ = preset.maxSwitchesPerWake;

  bufferSize_ = preferredBufferSize_;
  sampleRate_ = kFallbackRate;
  inputLatency_ = 2 * bufferSize_;
  outputLatency_ = bufferSize_;
  sleepPeriod_ = computeSleepPeriod(bufferSize_, sampleRate_);

  // External, index 0, is marked current until init or setClockSource reads the device's source.
  clockSources_[0] = {0, -1, -1, ASIOTrue, "external"};
  clockSources_[1] = {1, -1, -1, ASIOFalse, "internal"};
}

// Streaming stops before the buffers go, and the device manager is released last.
AsioDriver::~AsioDriver() {
  stop();
  disposeBuffers();
  deviceManager_.reset();
}

// Dithering is on only for a stored value of exactly 1; a missing value leaves it off.
void AsioDriver::readSettings() {
  std::uint32_t value = 0;
  useDithering_ = settingsKey_.readDword("UseDithering", value) && value == 1;

  // A missing or unsupported value becomes 16, so a stored 20 reads as 16.
  std::uint32_t stored = 16;
  settingsKey_.readDword("Resolution", stored);
  resolution_ = isValidResolution(static_cast<std::int32_t>(stored)) ? static_cast<std::int32_t>(stored) : 16;
  // Written back at once, so the key exists afterwards.
  settingsKey_.writeDword("Resolution", static_cast<std::uint32_t>(resolution_));

  std::uint32_t size = 256;
  settingsKey_.readDword("PreferredBufferSize", size);
  const auto preferred = static_cast<std::int32_t>(size);
  // Outside 32 to 1024 the size falls back to 256: 2048 becomes 256.
  preferredBufferSize_ = (preferred < 32 || preferred > 1024) ? 256 : preferred;

  std::uint32_t mode = kDefaultPerformanceMode;
  settingsKey_.readDword("PerformanceMode", mode);
  const auto chosen = static_cast<std::int32_t>(mode);
  performanceMode_ =
      (chosen < kFirstPerformanceMode || chosen > kLastPerformanceMode) ? kDefaultPerformanceMode : chosen;
}

// The driver's class id yields the IASIO base, counted through the non-delegating IUnknown; any
// other id goes to the base class.
HRESULT AsioDriver::nonDelegatingQueryInterface(REFIID iid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (IsEqualIID(iid, kDriverClassId)) {
    *object = static_cast<IASIO*>(this);
    nonDelegatingUnknown()->AddRef();
    return S_OK;
  }
  return KxUnknown::nonDelegatingQueryInterface(iid, object);
}

// All three IUnknown methods go to the outer object, so an aggregated driver shares its owner's
// identity and count.
HRESULT STDMETHODCALLTYPE AsioDriver::QueryInterface(REFIID iid, void** object) {
  return outerUnknown()->QueryInterface(iid, object);
}

ULONG STDMETHODCALLTYPE AsioDriver::AddRef() { return outerUnknown()->AddRef(); }

ULONG STDMETHODCALLTYPE AsioDriver::Release() { return outerUnknown()->Release(); }

UsbAudioDevice* AsioDriver::currentDevice() const {
  return deviceManager_ ? deviceManager_->currentDevice() : nullptr;
}

// If the report fails nothing changes, so init's zeroed counts stand and it then adds two
// simulated outputs.
void AsioDriver::takeDeviceFormat(UsbAudioDevice& device) {
  kernel::FormatReport report{};
  if (!device.getFormat(report)) {
    return;
  }
  const kernel::StreamFormat& f = report.format;
  sampleRate_ = f.rate;
  numInputs_ = hostChannels(f.inputChannels);
  numOutputs_ = hostChannels(f.outputChannels);
  simulatedOutputs_ = numOutputs_ == 0;
  // transferMs_ only ever shrinks here, so a later device never gets back a longer transfer.
  if (device.isFamily(3) && transferMs_ > kFamily3MaxTransferMs) {
    transferMs_ = kFamily3MaxTransferMs;
  }
  // Bytes per millisecond of both directions together. If bytesPerSample gave 4 for both, two in
  // and two out at 48000 Hz make 768; a transfer of 8 ms (6144 bytes) then steps down to 5 ms
  // (3840 bytes).
  const std::int64_t bytesPerMs =
      (std::int64_t{kernel::bytesPerSample(f.inputBits)} * f.inputChannels * f.rate +
       std::int64_t{kernel::bytesPerSample(f.outputBits)} * f.outputChannels * f.rate) /
      1000;
  // Never below one millisecond: a transfer of no length would stop the stream.
  while (transferMs_ > 1 && bytesPerMs * transferMs_ > kMaxTransferBytes) {
    --transferMs_;
  }
  device.setTransferLength(static_cast<std::uint32_t>(transferMs_));
}

// The window is stored before the early return so the control panel always opens over the newest
// one. A second init changes nothing else and re-enumerates nothing.
ASIOBool AsioDriver::init(void* sysHandle) {
  latestParentWindow = static_cast<HWND>(sysHandle);
  if (initialised_) {
    return ASIOTrue;
  }
  // This text is what getErrorMessage reports, whether or not a device is found below.
  copyText(errorMessage_, sizeof errorMessage_, kNoHardware);
  if (!deviceManager_) {
    deviceManager_ = std::make_unique<KxDeviceManager>(this);
    deviceManager_->enumerate(0, false);
  }
  numInputs_ = 0;
  numOutputs_ = 0;
  simulatedOutputs_ = false;
  if (UsbAudioDevice* device = currentDevice()) {
    takeDeviceFormat(*device);
    const std::uint32_t source = device->getClockSource();
    // A device source other than 0 or 1 leaves the flags as they were.
    if (source == 0 || source == 1) {
      makeCurrentClockSource(static_cast<std::int32_t>(source));
    }
  } else {
    sampleRate_ = kFallbackRate;
    numInputs_ = kFallbackChannels;
    numOutputs_ = kFallbackChannels;
    transferMs_ = kFallbackTransferMs;
    simulatedOutputs_ = true;
    makeCurrentClockSource(0);
  }
  // A device with no outputs still shows the host two outputs, marked simulated.
  if (numOutputs_ == 0) {
    numOutputs_ = kFallbackChannels;
    simulatedOutputs_ = true;
  }
  // No notification, since a host cannot have callbacks yet; without a device the constructor's
  // latencies stay.
  updateLatencies(false);
  initialised_ = true;
  return ASIOTrue;
}

void AsioDriver::getDriverName(char* name) {
  if (name != nullptr) {
    // 32 bytes is the ASIO name buffer; longer names are cut.
    copyText(name, 32, kDriverName);
  }
}

std::int32_t AsioDriver::getDriverVersion() { return kDriverVersion; }

void AsioDriver::getErrorMessage(char* text) {
  if (text != nullptr) {
    // Copies at most 123 characters out of the 128-byte buffer.
    copyText(text, 124, errorMessage_);
  }
}

ASIOError AsioDriver::getChannels(std::int32_t* numInputChannels, std::int32_t* numOutputChannels) {
  if (numInputChannels == nullptr || numOutputChannels == nullptr) {
    return ASE_InvalidParameter;
  }
  *numInputChannels = numInputs_;
  *numOutputChannels = numOutputs_;
  return ASE_OK;
}

ASIOError AsioDriver::getLatencies(std::int32_t* inputLatency, std::int32_t* outputLatency) {
  if (inputLatency == nullptr || outputLatency == nullptr) {
    return ASE_InvalidParameter;
  }
  *inputLatency = inputLatency_;
  *outputLatency = outputLatency_;
  return ASE_OK;
}

ASIOError AsioDriver::getBufferSize(std::int32_t* minSize, std::int32_t* maxSize, std::int32_t* preferredSize,
                                    std::int32_t* granularity) {
  if (minSize == nullptr || maxSize == nullptr || preferredSize == nullptr || granularity == nullptr) {
    return ASE_InvalidParameter;
  }
  *minSize = preferredBufferSize_;
  *maxSize = preferredBufferSize_;
  *preferredSize = preferredBufferSize_;
  *granularity = -1;
  return ASE_OK;
}

ASIOError AsioDriver::canSampleRate(ASIOSampleRate sampleRate) {
  // Before init there is no manager and no rate is accepted; without a device only exactly 44100
  // is.
  if (!deviceManager_) {
    return ASE_NoClock;
  }
  if (UsbAudioDevice* device = currentDevice()) {
    return device->canSampleRate(static_cast<std::uint32_t>(sampleRate)) ? ASE_OK : ASE_NoClock;
  }
  return sampleRate == kFallbackRate ? ASE_OK : ASE_NoClock;
}

ASIOError AsioDriver::getSampleRate(ASIOSampleRate* sampleRate) {
  if (sampleRate == nullptr) {
    return ASE_InvalidParameter;
  }
  *sampleRate = sampleRate_;
  return ASE_OK;
}

ASIOError AsioDriver::setSampleRate(ASIOSampleRate sampleRate) {
  if (canSampleRate(sampleRate) != ASE_OK) {
    return ASE_NoClock;
  }
  // An unchanged rate succeeds before the device check, so even the fallback device accepts its
  // own 44100.
  if (sampleRate == sampleRate_) {
    return ASE_OK;
  }
  UsbAudioDevice* device = currentDevice();
  if (device == nullptr) {
    return ASE_NoClock;
  }
  // The host-visible time info, latencies, sleep period and clock are all derived again from the
  // new rate, in that order, since the clock takes the new input latency.
  sampleRate_ = sampleRate;
  device->setSampleRate(static_cast<std::uint32_t>(sampleRate));
  asioTime_.timeInfo.sampleRate = sampleRate;
  asioTime_.timeInfo.flags |= kSampleRateChanged;
  updateLatencies(true);
  sleepPeriod_ = computeSleepPeriod(bufferSize_, sampleRate_);
  clock_.reset(bufferSize_, static_cast<std::int32_t>(sampleRate_), inputLatency_);
  return ASE_OK;
}

ASIOError AsioDriver::getClockSources(ASIOClockSource* clocks, std::int32_t* numSources) {
  if (clocks == nullptr || numSources == nullptr) {
    return ASE_InvalidParameter;
  }
  // clocks[0] is written whatever *numSources says; a count below 2 returns only the external
  // source.
  clocks[0] = clockSources_[0];
  if (*numSources < 2) {
    *numSources = 1;
  } else {
    clocks[1] = clockSources_[1];
    *numSources = 2;
  }
  return ASE_OK;
}

ASIOError AsioDriver::setClockSource(std::int32_t reference) {
  UsbAudioDevice* device = currentDevice();
  // The index goes to the device as it is: 0 is "external", 1 "internal".
  if (device == nullptr || static_cast<std::uint32_t>(reference) == device->getClockSource()) {
    return ASE_OK;
  }
  // The source is read back after setting, since the device need not take it; only 0 or 1 becomes
  // current, and any other value fails with the flags left alone.
  device->setClockSource(static_cast<std::uint32_t>(reference));
  const std::uint32_t now = device->getClockSource();
  if (now != 0 && now != 1) {
    return ASE_NotPresent;
  }
  makeCurrentClockSource(static_cast<std::int32_t>(now));
  asioTime_.timeInfo.flags |= kClockSourceChanged;
  return ASE_OK;
}

void AsioDriver::makeCurrentClockSource(std::int32_t index) {
  // Any index other than 0 or 1 leaves neither source current.
  clockSources_[0].isCurrentSource = index == 0 ? ASIOTrue : ASIOFalse;
  clockSources_[1].isCurrentSource = index == 1 ? ASIOTrue : ASIOFalse;
}

ASIOError AsioDriver::getChannelInfo(ASIOChannelInfo* info) {
  if (info == nullptr) {
    return ASE_InvalidParameter;
  }
  const std::int32_t channel = info->channel;
  const bool input = info->isInput != ASIOFalse;
  // Channels are checked against the counts init reported, simulated outputs included.
  if (channel < 0 || channel >= (input ? numInputs_ : numOutputs_)) {
    return ASE_InvalidParameter;
  }
  // The buffers are little-endian either way; the flag changes only the reported type.
  if (swapLsbMsb()) {
    info->type = resolution_ == 24 ? ASIOSTInt24MSB : (resolution_ == 32 ? ASIOSTInt32MSB : ASIOSTInt16MSB);
  } else {
    info->type = resolution_ == 24 ? ASIOSTInt24LSB : (resolution_ == 32 ? ASIOSTInt32LSB : ASIOSTInt16LSB);
  }
  info->channelGroup = 0;
  const std::int32_t* map = input ? inputMap_ : outputMap_;
  const std::int32_t active = input ? activeInputs_ : activeOutputs_;
  info->isActive = ASIOFalse;
  // A channel is active when it appears among the first activeInputs_ or activeOutputs_ map
  // entries.
  for (std::int32_t i = 0; i < active; ++i) {
    if (map[i] == channel) {
      info->isActive = ASIOTrue;
    }
  }
  // Inputs are named from 0; outputs are named one-based, even channels after their pair: channel
  // 0 gets 12, channel 1 gets 2, channel 2 gets 34.
  if (input) {
    std::snprintf(info->name, sizeof info->name, "USB Input #%d", static_cast<int>(channel));
  } else if (channel % 2 == 1) {
    std::snprintf(info->name, sizeof info->name, "Corvanta #%d", static_cast<int>(channel + 1));
  } else {
    std::snprintf(info->name, sizeof info->name, "Corvanta #%d%d", static_cast<int>(channel + 1),
                  static_cast<int>(channel + 2));
  }
  return ASE_OK;
}

ASIOError AsioDriver::future(std::int32_t selector, void* opt) {
  switch (selector) {
  // The time code flags are only stored.
  case kAsioEnableTimeCodeRead:
    timeCodeRead_ = true;
    return ASE_SUCCESS;
  case kAsioDisableTimeCodeRead:
    timeCodeRead_ = false;
    return ASE_SUCCESS;
  case kAsioSetInputMonitor: {
    UsbAudioDevice* device = currentDevice();
    if (opt == nullptr || device == nullptr || !device->inputMonitorAvailable()) {
      return ASE_NotPresent;
    }
    // A state of 1 turns monitoring on; any other value turns it off.
    device->setInputMonitor(static_cast<const ASIOInputMonitor*>(opt)->state == 1);
    return ASE_SUCCESS;
  }
  case kAsioCanInputMonitor: {
    UsbAudioDevice* device = currentDevice();
    return device != nullptr && device->inputMonitorAvailable() ? ASE_SUCCESS : ASE_NotPresent;
  }
  case kAsioCanTimeInfo:
  case kAsioCanTimeCode:
    return ASE_SUCCESS;
  default:
    return ASE_NotPresent;
  }
}

// The latencies come from the rate and transfer length in the device's report, not from
// sampleRate_ or transferMs_. Without a device or a report they stay as they were.
void AsioDriver::updateLatencies(bool notify) {
  UsbAudioDevice* device = currentDevice();
  kernel::FormatReport report{};
  if (device == nullptr || !device->getFormat(report)) {
    return;
  }
  const Latencies latencies = estimateLatencies(static_cast<std::int32_t>(report.format.rate), bufferSize_,
                                                static_cast<std::int32_t>(report.transferMs));
  const bool changed = notify && (latencies.input != inputLatency_ || latencies.output != outputLatency_);
  inputLatency_ = latencies.input;
  outputLatency_ = latencies.output;
  // Loaded once so the null check and the calls see the same callbacks.
  ASIOCallbacks* callbacks = callbacks_;
  if (!changed || callbacks == nullptr) {
    return;
  }
  // A host that answers the latency message with nonzero has taken the change; otherwise it is
  // asked to reset.
  if (callbacks->asioMessage != nullptr &&
      callbacks->asioMessage(kAsioLatenciesChanged, 0, nullptr, nullptr) != 0) {
    return;
  }
  requestReset();
}

void AsioDriver::deviceChanged() {
  if (controlPanel_ != nullptr) {
    controlPanel_->currentDeviceChanged();
  }
  UsbAudioDevice* device = currentDevice();
  kernel::FormatReport report{};
  // Before init only the clock is reset, since there are no host counts yet to compare with.
  if (device != nullptr && initialised_ && device->getFormat(report)) {
    const kernel::StreamFormat& f = report.format;
    // The counts as init made them from a report: even, and two simulated outputs for none.
    const std::int32_t outputs = f.outputChannels != 0 ? hostChannels(f.outputChannels) : kFallbackChannels;
    // Same rate and channel counts: only the transfer length is applied again, if the device
    // reports another. Any other difference stops streaming and asks the host to reset.
    if (hostChannels(f.inputChannels) == numInputs_ && outputs == numOutputs_ && f.rate == sampleRate_) {
      if (report.transferMs != static_cast<std::uint32_t>(transferMs_)) {
        device->setTransferLength(static_cast<std::uint32_t>(transferMs_));
      }
    } else {
      stop();
      requestReset();
    }
  }
  clock_.reset(bufferSize_, static_cast<std::int32_t>(sampleRate_), inputLatency_);
}

void AsioDriver::devicesChanged() {
  if (controlPanel_ != nullptr) {
    controlPanel_->devicesChanged();
  }
}

// No callbacks, or an answer of 0, ends in the restart message box.
void AsioDriver::requestReset() {
  std::int32_t answer = 0;
  ASIOCallbacks* callbacks = callbacks_;
  if (callbacks != nullptr && callbacks->asioMessage != nullptr) {
    answer = callbacks->asioMessage(kAsioResetRequest, 0, nullptr, nullptr);
  }
  // Between disposeBuffers and createBuffers a host would stream the changed device with the
  // channels it had before, and hear nothing: its next buffers bring the request.
  resetOwed_ = resetOwed_ || callbacks == nullptr;
  // The flag, once set, stays set here.
  if (answer == 0) {
    showRestartMessage();
  }
}

void AsioDriver::setUseDithering(bool on) {
  if (on == useDithering_) {
    return;
  }
  // The registry is written only when the value changes.
  useDithering_ = on;
  settingsKey_.writeDword("UseDithering", on ? 1 : 0);
}

bool AsioDriver::swapLsbMsb() const {
  // A missing value reads as 0, so the flag is off.
  std::uint32_t value = 0;
  settingsKey_.readDword("SwapLSBMSB", value);
  return value == 1;
}
