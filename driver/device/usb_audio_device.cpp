#include <abi/kernel.h>
#include <driver/device/format_search.h>
#include <driver/device/usb_audio_device.h>
#include <driver/models/orin_control_model.h>
#include <driver/models/pyxis_control_model.h>
#include <driver/stream/channel_buffer.h>

#include <algorithm>

namespace {

// The device channel order of the eight-output interleave: device channel k plays host
// channel kEightOutputOrder[k].
constexpr std::int32_t kEightOutputOrder[8] = {0, 2, 4, 6, 1, 3, 5, 7};

} // namespace

UsbAudioDevice::UsbAudioDevice(std::uint32_t instanceId)
    : descriptors_(std::make_unique<kernel::DeviceDescriptorBlock>()), instanceId_(instanceId) {}

UsbAudioDevice::~UsbAudioDevice() = default;

bool UsbAudioDevice::initialise(const KxRegistryKey& settingsKey) {
  traits_ = deviceTraits(descriptors_->idVendor, descriptors_->idProduct);
  // A device left closed (a refused interface version) gets no model: it could neither send
  // the stored settings nor report its own state, and would save what it never read.
  if (!isOpen()) {
    return true;
  }
  if ((isFamily(1) || isFamily(0)) && !orinModel_) {
    orinModel_ = std::make_shared<OrinControlModel>(settingsKey, *this);
  }
  if (isFamily(2) && !pyxisModel_) {
    pyxisModel_ = std::make_shared<PyxisControlModel>(settingsKey, *this);
  }
  return true;
}

void UsbAudioDevice::deleteControlModels() {
  orinModel_.reset();
  pyxisModel_.reset();
}

bool UsbAudioDevice::isFamily(int kind) const {
  return kind >= 0 && kind < devicetable::kFamilyCount && traits_.family[kind];
}

bool UsbAudioDevice::canSampleRate(std::uint32_t rate) {
  kernel::FormatReport report{};
  if (!getFormat(report)) {
    return false;
  }
  const kernel::StreamFormat& f = report.format;
  const kernel::FormatMatch match =
      f.inputChannels > 0
          ? findFormat(*descriptors_, f.configuration, rate, f.inputBits, f.inputChannels, true, false)
          : findFormat(*descriptors_, f.configuration, rate, f.outputBits, f.outputChannels, true, true);
  return isStandardRate(rate) && match.found != 0;
}

const KxString& UsbAudioDevice::productName() {
  if (traits_.productNameOverride != nullptr) {
    productName_ = KxString(traits_.productNameOverride);
  }
  return productName_;
}

void UsbAudioDevice::setupConverters(std::int32_t frames) {
  // The converters count frames in 16 bits.
  frames = std::clamp(frames, 0, 32767);
  kernel::FormatReport report{};
  if (getFormat(report)) {
    format_ = report.format;
  }
  // Sized for the frames asked for also when the report failed and the stored format stays:
  // the converters work on the new frames, and a buffer kept from fewer would overflow.
  const std::int64_t inputBytes = std::int64_t{frames} * std::min<std::uint32_t>(format_.inputChannels, 255) *
                                  kernel::bytesPerSample(format_.inputBits);
  const std::int64_t outputBytes = std::int64_t{frames} *
                                   std::min<std::uint32_t>(format_.outputChannels, 255) *
                                   kernel::bytesPerSample(format_.outputBits);
  transferSize_ = static_cast<std::uint32_t>(std::max(inputBytes, outputBytes));
  // With the slack past the samples that the converters may use, as they do past a ring's block.
  transferBuffer_ = std::make_unique<std::uint8_t[]>(transferSize_ + kStreamSlack);
  const bool mixedOrder = traits_.mixedOrder24 && format_.inputChannels == 1 && format_.outputChannels == 1 &&
                          format_.rate == 96000;
  const bool bigEndian = traits_.bigEndian24 || mixedOrder;
  outputConverter_.setup(transferBuffer_.get(), static_cast<std::int32_t>(format_.outputChannels),
                         static_cast<std::int32_t>(format_.outputBits), frames, bigEndian, mixedOrder, true);
  inputConverter_.setup(transferBuffer_.get(), static_cast<std::int32_t>(format_.inputChannels),
                        static_cast<std::int32_t>(format_.inputBits), frames, bigEndian, mixedOrder, true);
  bufferFrames_ = static_cast<std::int16_t>(frames);
}

// Both directions convert straight from and into the ring where its bytes lie unbroken,
// and go through the transfer buffer where they do not.
void UsbAudioDevice::transferInput(const HostChannels& half, std::int32_t count, bool dither) {
  if (!transferBuffer_) {
    return;
  }
  const auto bytes = static_cast<std::uint32_t>(inputConverter_.byteCount());
  const std::uint32_t taken = std::min(bytes, transferSize_);
  kernel::RingBuffer& ring = streamBlock().capture;
  const auto channels = static_cast<std::int32_t>(format_.inputChannels);
  // Channels the host counts but were never allocated are not there to convert into.
  const bool converts = channels <= count && channels <= half.count;
  if (const CaptureSpan span =
          converts && taken == bytes ? capturedInPlace(ring, bytes + kStreamSlack) : CaptureSpan{};
      span.data) {
    inputConverter_.toHost(span.data, half.first(channels), dither);
    takeCaptured(ring, span, bytes);
    return;
  }
  readCapture(ring, transferBuffer_.get(), taken);
  if (converts) {
    inputConverter_.toHost(transferBuffer_.get(), half.first(channels), dither);
  }
}

void UsbAudioDevice::transferOutput(const HostChannels& half, std::int32_t count, bool dither) {
  if (!transferBuffer_) {
    return;
  }
  const auto channels = static_cast<std::int32_t>(format_.outputChannels);
  std::uint8_t* interleaved[8];
  HostChannels host;
  if (traits_.eightOutputInterleave && count == 8) {
    if (half.count >= 8) {
      for (std::int32_t k = 0; k < 8; ++k) {
        interleaved[k] = half.samples[kEightOutputOrder[k]];
      }
      host = HostChannels{interleaved, 8, half.frames, half.bits};
    }
  } else if (channels <= count && channels <= half.count) {
    host = half.first(channels);
  }
  const auto bytes = static_cast<std::uint32_t>(outputConverter_.byteCount());
  const std::uint32_t written = std::min(bytes, transferSize_);
  kernel::StreamBlock& block = streamBlock();
  // In place only where the conversion writes the whole block: the transfer buffer's
  // earlier bytes would go out for the rest.
  if (host.samples != nullptr && written == bytes && outputConverter_.fillsStream(host, dither)) {
    if (std::uint8_t* space = playbackSpaceInPlace(block.playback, bytes + kStreamSlack)) {
      outputConverter_.fromHost(host, space, dither);
      writeOutputBlockInPlace(block, bytes);
      return;
    }
  }
  if (host.samples != nullptr) {
    outputConverter_.fromHost(host, transferBuffer_.get(), dither);
  }
  writeOutputBlock(block, transferBuffer_.get(), written);
}

std::int32_t UsbAudioDevice::converterFrames() const {
  return outputConverter_.frames() != 0 ? outputConverter_.frames() : inputConverter_.frames();
}

bool UsbAudioDevice::inputMonitorAvailable() {
  kernel::MixerState state{};
  return readMixerState(state) && state.inputMonitorPresent != 0 && state.inputMonitorByHost != 0;
}

bool UsbAudioDevice::setInputMonitor(bool on) {
  kernel::MixerState state{};
  if (!readMixerState(state) || state.inputMonitorPresent == 0 || state.inputMonitorByHost == 0) {
    return false;
  }
  state.inputMonitorOn = on ? 1 : 0;
  return writeMixerState(state);
}
