/*
 * Drives a USB audio device through a kernel driver using two handles on a device path. The
 * control handle carries names, descriptors, format, clock and class requests. The streaming
 * handle, on the path plus a suffix, carries stream start and stop, the mixer state and the MME
 * mode. Every request goes through request, one kernelCalls ioControl each. Starting a stream
 * resets a lazily made stream block that holds the event handle, and passes the block's address to
 * the kernel driver; waitForData then waits on that event and reads the block's counters.
 */
#include <driver/device/kernel_audio_device.h>
#include <driver/device/kernel_calls.h>
#include <driver/toolkit/message_box.h>

#include <cstring>
#include <vector>

namespace {

// Slept both before and after the stop request in close, but only when a stream was running.
constexpr DWORD kPauseAroundStopMs = 300;
// A wait that times out reports state 0 and returns false.
constexpr DWORD kDataWaitMs = 300;
constexpr const char* kOldKernelDriver =
    "There is a old USB driver installed. Please install the corresponding new USB driver.";
constexpr const char* kNewerKernelDriver =
    "There is a newer USB driver installed. Please install the corresponding new ASIO driver.";

// Callers test the result against INVALID_HANDLE_VALUE to see whether the open worked.
HANDLE openPath(const char* path) {
  return kernelCalls().open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            OPEN_EXISTING, 0);
}

// Resetting the handle makes a repeated close do nothing and lets open make the handle again.
void closeHandle(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE) {
    kernelCalls().close(handle);
    handle = INVALID_HANDLE_VALUE;
  }
}

} // namespace

// The event is manual-reset and starts unsignalled, so waitForData must reset it after each
// wake-up.
KernelAudioDevice::KernelAudioDevice(const KxString& path, std::uint32_t instanceId)
    : UsbAudioDevice(instanceId), event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), path_(path) {}

// close(false) stops a running stream and deletes the control models before the event named in the
// block is closed.
KernelAudioDevice::~KernelAudioDevice() {
  close(false);
  if (event_ != nullptr) {
    CloseHandle(event_);
  }
}

// Built with the allowance current at first use; setStreaming resets the block again on every
// start.
kernel::StreamBlock& KernelAudioDevice::streamBlock() {
  if (!block_) {
    // Every field is set by the reset; zeroing the 200 KB block first would only do it twice.
    block_ = std::make_unique_for_overwrite<kernel::StreamBlock>();
    resetStreamBlock(*block_, event_, latencyAllowance_);
  }
  return *block_;
}

// The byte count is passed out even when the call fails.
bool KernelAudioDevice::request(HANDLE handle, std::uint32_t code, void* in, std::uint32_t inSize, void* out,
                                std::uint32_t outSize, std::uint32_t* returned) {
  DWORD count = 0;
  const BOOL ok = kernelCalls().ioControl(handle, code, in, inSize, out, outSize, &count);
  if (returned != nullptr) {
    *returned = count;
  }
  return ok != FALSE;
}

// Sends nothing when either handle is closed; the value travels in the output buffer slot.
bool KernelAudioDevice::setValue(HANDLE handle, std::uint32_t code, std::uint32_t value) {
  return isOpen() && request(handle, code, nullptr, 0, &value, sizeof value);
}

// Only handles not yet open are opened, so after close(true) this reopens just the streaming
// handle.
bool KernelAudioDevice::open() {
  if (control_ == INVALID_HANDLE_VALUE) {
    control_ = openPath(path_.text());
  }
  if (streamingHandle_ == INVALID_HANDLE_VALUE) {
    KxString streamingPath(path_);
    streamingPath.append(kernel::kStreamingPathSuffix);
    streamingHandle_ = openPath(streamingPath.text());
  }
  return isOpen();
}

bool KernelAudioDevice::isOpen() const {
  return control_ != INVALID_HANDLE_VALUE && streamingHandle_ != INVALID_HANDLE_VALUE;
}

void KernelAudioDevice::close(bool keepControl) {
  // The models' last requests go out while the device is still fully open; closing only the
  // streaming handle (a format change) keeps them.
  if (!keepControl) {
    deleteControlModels();
  }
  if (streamingHandle_ != INVALID_HANDLE_VALUE) {
    // The pauses let the kernel driver finish a running stream; without one there is
    // nothing to wait for.
    const bool wasStreaming = streaming_;
    if (wasStreaming) {
      Sleep(kPauseAroundStopMs);
    }
    setStreaming(false, latencyAllowance_, streamFrames_);
    if (wasStreaming) {
      Sleep(kPauseAroundStopMs);
    }
    closeHandle(streamingHandle_);
  }
  if (!keepControl) {
    closeHandle(control_);
  }
}

bool KernelAudioDevice::initialise(const KxRegistryKey& settingsKey) {
  if (!open()) {
    return false;
  }
  // One byte larger than the request and zero-filled, so the name stays terminated even when the
  // driver fills all kNameRequestSize bytes.
  char name[kernel::kNameRequestSize + 1] = {};
  if (request(control_, kernel::kRequestManufacturerName, nullptr, 0, name, kernel::kNameRequestSize)) {
    manufacturerName_ = KxString(name);
  }
  // Cleared so that a shorter product name does not keep the tail of the manufacturer name.
  std::memset(name, 0, sizeof name);
  if (request(control_, kernel::kRequestProductName, nullptr, 0, name, kernel::kNameRequestSize)) {
    productName_ = KxString(name);
  }
  // These two results go unchecked; a failed version request leaves 0, which is reported as the
  // old driver.
  request(control_, kernel::kRequestDescriptors, nullptr, 0, descriptors_.get(),
          kernel::kDescriptorBlockSize);
  std::uint32_t version = 0;
  request(control_, kernel::kRequestInterfaceVersion, nullptr, 0, &version, sizeof version);
  // After a mismatch the base initialise still runs and returns true, but it makes no control
  // models because isOpen is now false.
  if (version != kernel::kInterfaceVersion) {
    close(false);
    KxMessageBox().show(KxMessageBox::kError,
                        KxString(version < kernel::kInterfaceVersion ? kOldKernelDriver : kNewerKernelDriver),
                        KxString("Error"));
  }
  return UsbAudioDevice::initialise(settingsKey);
}

bool KernelAudioDevice::setStreaming(bool start, std::int32_t allowance, std::int32_t frames) {
  if (streamingHandle_ == INVALID_HANDLE_VALUE) {
    return false;
  }
  // A device made current while streaming is started again by the new streaming thread: the
  // kernel driver's stream is stopped first, never reset under its running transfers.
  if (start && streaming_) {
    setStreaming(false, 0, 0);
  }
  // Both values are kept on a stop and even when the request fails, so close and setFormat can
  // reuse them.
  latencyAllowance_ = static_cast<std::int16_t>(allowance);
  if (block_) {
    block_->latencyAllowance = latencyAllowance_;
  }
  streamFrames_ = static_cast<std::int16_t>(frames);
  if (start) {
    resetStreamBlock(streamBlock(), event_, latencyAllowance_);
    // readStatus turns ring byte counts into frames of the format saved here at start.
    getFormat(startReport_);
  }
  kernel::StreamStartRequest message{};
  message.start = start ? 1 : 0;
  // A stop sends address 0; the block itself stays allocated.
  message.blockAddress = start ? reinterpret_cast<std::uintptr_t>(block_.get()) : 0;
  const bool ok = request(streamingHandle_, kernel::kRequestStream, nullptr, 0, &message, sizeof message);
  // streaming_ changes only when the driver accepts the request.
  if (ok) {
    streaming_ = start;
  }
  return ok;
}

bool KernelAudioDevice::waitForData(StreamStatus& status) {
  if (event_ == nullptr) {
    return false;
  }
  switch (WaitForSingleObject(event_, kDataWaitMs)) {
  case WAIT_OBJECT_0:
    // Reset before the counters are read, so a signal that arrives during the read stays set for
    // the next wait.
    ResetEvent(event_);
    readStatus(status);
    return true;
  // Reported as the stream being gone, with true, so the caller acts on the state.
  case WAIT_ABANDONED:
    status.state = kernel::kStreamStateGone;
    return true;
  default:
    status.state = 0;
    return false;
  }
}

void KernelAudioDevice::readStatus(StreamStatus& status) {
  readStreamStatus(streamBlock(), startReport_.format, status);
}

bool KernelAudioDevice::getFormat(kernel::FormatReport& report) {
  // Zeroed first; only a reply of the full report size counts as success.
  report = {};
  std::uint32_t returned = 0;
  return isOpen() &&
         request(control_, kernel::kRequestGetFormat, nullptr, 0, &report, sizeof report, &returned) &&
         returned == sizeof report;
}

std::uint32_t KernelAudioDevice::getClockSource() {
  std::uint32_t source = 0;
  std::uint32_t returned = 0;
  if (!isOpen() ||
      !request(control_, kernel::kRequestGetClockSource, nullptr, 0, &source, sizeof source, &returned) ||
      returned != sizeof source) {
    // 0 also stands for failure.
    return 0;
  }
  return source;
}

bool KernelAudioDevice::setClockSource(std::uint32_t value) {
  return setValue(control_, kernel::kRequestSetClockSource, value);
}

bool KernelAudioDevice::setTransferLength(std::uint32_t milliseconds) {
  return setValue(control_, kernel::kRequestSetTransferLength, milliseconds);
}

bool KernelAudioDevice::setMmeMode(bool flag) {
  std::uint8_t value = flag ? 1 : 0;
  return isOpen() && request(streamingHandle_, kernel::kRequestMmeMode, nullptr, 0, &value, sizeof value);
}

bool KernelAudioDevice::readMixerState(kernel::MixerState& state) {
  state = {};
  return isOpen() &&
         request(streamingHandle_, kernel::kRequestReadMixerState, nullptr, 0, &state, sizeof state) &&
         (state.output.entryCount > 0 || state.input.entryCount > 0 || state.syncSourceCount > 0 ||
          state.monitor.entryCount > 0 || state.inputMonitorPresent != 0);
}

bool KernelAudioDevice::writeMixerState(kernel::MixerState& state) {
  return isOpen() &&
         request(streamingHandle_, kernel::kRequestWriteMixerState, nullptr, 0, &state, sizeof state);
}

bool KernelAudioDevice::setFormat(const kernel::StreamFormat& format) {
  if (!isOpen()) {
    return false;
  }
  // An unchanged format returns true without touching the handles or the stream.
  if (format == this->format()) {
    return true;
  }
  const bool hadStreamingHandle = streamingHandle_ != INVALID_HANDLE_VALUE;
  const bool wasStreaming = streaming_;
  // Only the streaming handle is closed, which stops a running stream; the control handle and the
  // models stay for the format request.
  close(true);
  kernel::StreamFormat chosen = format;
  const bool ok = request(control_, kernel::kRequestSetFormat, nullptr, 0, &chosen, sizeof chosen);
  if (hadStreamingHandle) {
    open();
  }
  // Converters are rebuilt only when they were set up before, with the same frame count and the
  // format now reported.
  if (const std::int32_t frames = converterFrames(); frames != 0) {
    setupConverters(frames);
  }
  // Restarted with the saved allowance and frames even when the format request failed.
  if (wasStreaming) {
    setStreaming(true, latencyAllowance_, streamFrames_);
  }
  return ok;
}

void KernelAudioDevice::setSampleRate(std::uint32_t rate) {
  kernel::FormatReport report{};
  // A failed report leaves a zeroed format with only the rate set, and setFormat sends that unless
  // it equals the current format.
  getFormat(report);
  report.format.rate = rate;
  setFormat(report.format);
}

bool KernelAudioDevice::classRequest(std::uint8_t direction, std::uint8_t type, std::uint8_t recipient,
                                     std::uint8_t requestCode, std::uint16_t value, std::uint16_t index,
                                     std::uint16_t length, std::uint8_t* data) {
  if (!isOpen()) {
    return false;
  }
  // A setup header followed by length data bytes; the same buffer both carries the request and
  // receives the reply, so length 4 gives kClassRequestHeaderSize + 4 bytes.
  std::vector<std::uint8_t> packet(kernel::kClassRequestHeaderSize + length, 0);
  const kernel::UsbSetupPacket setup = {static_cast<std::uint8_t>(direction | type | recipient), requestCode,
                                        value, index, length};
  std::memcpy(packet.data(), &setup, sizeof setup);
  // Data is copied in only for direction 0, host to device.
  if (direction == 0 && data != nullptr) {
    std::memcpy(packet.data() + sizeof setup, data, length);
  }
  const auto size = static_cast<std::uint32_t>(packet.size());
  std::uint32_t returned = 0;
  if (!request(control_, kernel::kRequestClass, packet.data(), size, packet.data(), size, &returned)) {
    return false;
  }
  // For any direction other than kUsbDirectionIn, success of the request alone is enough.
  if (direction != kernel::kUsbDirectionIn) {
    return true;
  }
  // An answer is only an answer when all of it came back.
  if (returned != size) {
    return false;
  }
  if (data != nullptr) {
    std::memcpy(data, packet.data() + sizeof setup, length);
  }
  return true;
}
