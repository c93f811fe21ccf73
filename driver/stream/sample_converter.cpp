/*
 * Checks a host's channel buffers against the stream that setup describes, then runs a conversion
 * member chosen by device format, host width, dither, channel count and path. The buffer-array
 * overloads pass through addressesOf, shapeOf and describe to the HostChannels ones, and those
 * reach runToHost or runFromHost, which check with fitOf, fetch the member through captureMember
 * or playbackMember and run it with the shared noise. setup must come first: it fixes the stream's
 * size and format and empties the member cache.
 */
#include <abi/kernel.h>
#include <driver/stream/sample_converter.h>

#include <cstring>
#include <new>

bool SampleConverter::setup(std::uint8_t* buffer, std::int32_t channels, std::int32_t bits,
                            std::int32_t frames, bool bigEndian24, bool msbLsbMid24, bool zeroFill) {
  // Clearing first means a failed setup leaves no stream: channels_ and bytes_ are 0, and only a
  // count of 0 passes the later checks.
  clear();
  // Computed in 64 bits before the check, so a product past INT32_MAX is refused, not wrapped; 512
  // frames of 8 channels at 4 bytes per sample give 16384.
  const std::int64_t bytes = std::int64_t{frames} * channels * kernel::bytesPerSample(bits);
  if (channels < 0 || channels > kMaxChannels || frames < 0 || bytes > INT32_MAX) {
    return false;
  }
  if (buffer == nullptr) {
    owned_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]);
    if (!owned_) {
      return false;
    }
    buffer = owned_.get();
  }
  data_ = buffer;
  channels_ = static_cast<std::uint8_t>(channels);
  bytesPerSample_ = static_cast<std::uint8_t>(kernel::bytesPerSample(bits));
  format_ = deviceFormatOf(bits, bigEndian24, msbLsbMid24);
  // The processor is asked here, not at every buffer.
  usePath(machinePath());
  frames_ = frames;
  bytes_ = static_cast<std::int32_t>(bytes);
  if (zeroFill) {
    std::memset(data_, 0, static_cast<std::size_t>(bytes_));
  }
  return true;
}

void SampleConverter::clear() {
  owned_.reset();
  data_ = nullptr;
  channels_ = 0;
  bytesPerSample_ = 0;
  format_ = DeviceFormat::Unknown;
  path_ = ConversionPath::Scalar;
  capture_ = {};
  playback_ = {};
  frames_ = 0;
  bytes_ = 0;
}

SampleConverter::HostShape SampleConverter::shapeOf(const ChannelBuffer* const* buffers,
                                                    std::int32_t count) const {
  // A stream of no channels takes only a count of 0, which is NoChannels and counts as success for
  // the callers.
  if (buffers == nullptr || count != channels_) {
    return {Fit::Refused, 0, 0};
  }
  if (count == 0) {
    return {Fit::NoChannels, 0, 0};
  }
  // Every buffer is worked on at the first one's width and length, so a buffer of another
  // shape would be read or written past its end.
  bool sameShape = true;
  for (std::int32_t c = 0; c < count; ++c) {
    if (buffers[c] == nullptr || buffers[c]->isEmpty()) {
      return {Fit::Refused, 0, 0};
    }
    sameShape =
        sameShape && buffers[c]->frames() == buffers[0]->frames() && buffers[c]->bits() == buffers[0]->bits();
  }
  const ChannelBuffer& first = *buffers[0];
  // The first buffer stands for all, at the stream's bytes per sample: a 2048-byte stream of 2
  // channels at 4 bytes takes up to 256 frames, and 257 is Misfit.
  if (!sameShape || std::int64_t{first.frames()} * count * bytesPerSample_ > bytes_) {
    return {Fit::Misfit, 0, 0};
  }
  return {Fit::Fits, first.frames(), first.bits()};
}

HostChannels SampleConverter::describe(const ChannelBuffer* const* buffers, std::int32_t count,
                                       const HostShape& shape, std::uint8_t** samples) {
  for (std::int32_t c = 0; c < count; ++c) {
    // samples must have count entries and outlive the conversion, since the result points into it.
    samples[c] = buffers[c]->data();
  }
  return {samples, count, shape.frames, shape.bits};
}

SampleConverter::Fit SampleConverter::fitOf(const HostChannels& host) const {
  if (host.samples == nullptr || host.count != channels_ || host.frames < 0) {
    return Fit::Refused;
  }
  if (host.count == 0) {
    return Fit::NoChannels;
  }
  return std::int64_t{host.frames} * host.count * bytesPerSample_ > bytes_ ? Fit::Misfit : Fit::Fits;
}

ConversionPath SampleConverter::usePath(ConversionPath wanted) {
  // Cached members were found for the old path, so both entries are emptied and looked up again at
  // the next conversion.
  capture_ = {};
  playback_ = {};
  return path_ = availablePath(wanted);
}

ToHostMember SampleConverter::captureMember(std::int32_t hostBits, bool dither) {
  // Format, channel count and path are not in the key: setup and usePath empty the cache whenever
  // they change.
  if (capture_.hostBits != hostBits || capture_.dither != dither) {
    capture_ = {hostBits, dither, findToHostMember(format_, hostBits, dither, channels_, path_)};
  }
  return capture_.member;
}

FromHostMember SampleConverter::playbackMember(std::int32_t hostBits, bool dither) {
  if (playback_.hostBits != hostBits || playback_.dither != dither) {
    playback_ = {hostBits, dither, findFromHostMember(format_, hostBits, dither, channels_, path_)};
  }
  return playback_.member;
}

bool SampleConverter::toHost(const HostChannels& host, bool dither) {
  // The converter's own buffer has no slack to offer, so the member must stay inside byteCount()
  // bytes.
  return runToHost(data_, false, host, dither);
}

bool SampleConverter::fromHost(const HostChannels& host, bool dither) {
  return runFromHost(host, data_, false, dither);
}

bool SampleConverter::toHost(const std::uint8_t* stream, const HostChannels& host, bool dither) {
  return runToHost(stream, true, host, dither);
}

bool SampleConverter::fromHost(const HostChannels& host, std::uint8_t* stream, bool dither) {
  return runFromHost(host, stream, true, dither);
}

bool SampleConverter::runToHost(const std::uint8_t* stream, bool streamSlack, const HostChannels& host,
                                bool dither) {
  const Fit fit = fitOf(host);
  if (fit == Fit::Misfit) {
    // Each channel is zeroed for host.frames samples at the host's width, so a failed capture
    // leaves silence, not stale samples.
    const std::size_t bytes = static_cast<std::size_t>(host.frames) * kernel::bytesPerSample(host.bits);
    for (std::int32_t c = 0; c < host.count; ++c) {
      std::memset(host.samples[c], 0, bytes);
    }
  }
  if (fit != Fit::Fits) {
    return fit == Fit::NoChannels;
  }
  if (const ToHostMember member = captureMember(host.bits, dither)) {
    // Slack only for a stream passed in, and only when these frames end where it ends.
    member(stream, host.samples, host.count, host.frames, streamSlack && reachesSlack(host), noise_);
  }
  return true;
}

bool SampleConverter::runFromHost(const HostChannels& host, std::uint8_t* stream, bool streamSlack,
                                  bool dither) {
  if (const Fit fit = fitOf(host); fit != Fit::Fits) {
    return fit == Fit::NoChannels;
  }
  if (const FromHostMember member = playbackMember(host.bits, dither)) {
    member(host.samples, stream, host.count, host.frames, streamSlack && reachesSlack(host), noise_);
  }
  return true;
}

bool SampleConverter::reachesSlack(const HostChannels& host) const {
  // Equality: with a 2048-byte stream of 2 channels at 4 bytes, 256 frames reach it, while 255
  // stop 8 bytes short and the slack would overlap the stream's last frame.
  return std::int64_t{host.frames} * host.count * bytesPerSample_ == bytes_;
}

bool SampleConverter::fillsStream(const HostChannels& host, bool dither) {
  return fitOf(host) == Fit::Fits && reachesSlack(host) && playbackMember(host.bits, dither) != nullptr;
}

bool SampleConverter::toHost(ChannelBuffer* const* buffers, std::int32_t count, bool dither) {
  const HostShape shape = shapeOf(buffers, count);
  if (shape.fit == Fit::Misfit) {
    for (std::int32_t c = 0; c < count; ++c) {
      // Zeroed by each buffer's own size, as a misfit may come from unequal buffers; none is null
      // or empty here, since shapeOf refuses those first.
      std::memset(buffers[c]->data(), 0, static_cast<std::size_t>(buffers[c]->size()));
    }
  }
  if (shape.fit != Fit::Fits) {
    return shape.fit == Fit::NoChannels;
  }
  std::uint8_t* samples[kMaxChannels];
  return toHost(describe(buffers, count, shape, samples), dither);
}

bool SampleConverter::fromHost(const ChannelBuffer* const* buffers, std::int32_t count, bool dither) {
  const HostShape shape = shapeOf(buffers, count);
  if (shape.fit != Fit::Fits) {
    return shape.fit == Fit::NoChannels;
  }
  std::uint8_t* samples[kMaxChannels];
  return fromHost(describe(buffers, count, shape, samples), dither);
}

namespace {

// The addresses of an array's first count buffers; none for an array that is not there.
template <typename Buffer>
Buffer* const* addressesOf(Buffer* buffers, std::int32_t count,
                           Buffer* (&each)[SampleConverter::kMaxChannels]) {
  // A null result makes shapeOf refuse the call, so an out-of-range count fails without writing
  // past each.
  if (buffers == nullptr || count < 0 || count > SampleConverter::kMaxChannels) {
    return nullptr;
  }
  for (std::int32_t c = 0; c < count; ++c) {
    each[c] = &buffers[c];
  }
  return each;
}

} // namespace

bool SampleConverter::toHost(ChannelBuffer* buffers, std::int32_t count, bool dither) {
  ChannelBuffer* each[kMaxChannels];
  return toHost(addressesOf(buffers, count, each), count, dither);
}

bool SampleConverter::fromHost(const ChannelBuffer* buffers, std::int32_t count, bool dither) {
  const ChannelBuffer* each[kMaxChannels];
  return fromHost(addressesOf(buffers, count, each), count, dither);
}
