#pragma once

#include <driver/stream/channel_buffer.h>
#include <driver/stream/conversion_path.h>
#include <driver/stream/convert_members.h>
#include <driver/stream/dither_noise.h>

#include <cstdint>
#include <memory>

// Converts one direction of the stream: the device's interleaved samples in its own format
// on one side, one channel buffer per channel in the host's format on the other. Both
// conversions run on the streaming thread at every buffer switch, so they never allocate
// and pass over the samples once.
class SampleConverter {
public:
  static constexpr std::int32_t kMaxChannels = 255;

  SampleConverter() = default;
  SampleConverter(const SampleConverter&) = delete;
  SampleConverter& operator=(const SampleConverter&) = delete;

  // Works on buffer when given (it stays the caller's and must hold byteCount() bytes),
  // else on a buffer of its own. False, and nothing to convert, when the sizes are out of
  // range or the buffer cannot be allocated. The noise runs on from earlier setups.
  bool setup(std::uint8_t* buffer, std::int32_t channels, std::int32_t bits, std::int32_t frames,
             bool bigEndian24, bool msbLsbMid24, bool zeroFill);

  // Both fail and change nothing unless count is the converter's channel count and every
  // buffer has data. The host width is the first buffer's; pairs of formats outside the
  // tables convert nothing and succeed.
  //
  // Capture: stream channel c into buffers[c]. Buffers the stream cannot fill (more frames
  // than it holds, or buffers of different lengths or widths) are zeroed and the call fails.
  bool toHost(ChannelBuffer* const* buffers, std::int32_t count, bool dither);
  // Playback: buffers[c] into stream channel c; such buffers fail the call.
  bool fromHost(const ChannelBuffer* const* buffers, std::int32_t count, bool dither);
  // The same over an array of buffers in channel order.
  bool toHost(ChannelBuffer* buffers, std::int32_t count, bool dither);
  bool fromHost(const ChannelBuffer* buffers, std::int32_t count, bool dither);
  // The same over buffers described once (describeChannels), as the buffer switch calls
  // them: the checks look at no buffer, and the member is looked up again only when the
  // host's width or the dither changes. Capture zeroes channels the stream cannot fill.
  bool toHost(const HostChannels& host, bool dither);
  bool fromHost(const HostChannels& host, bool dither);
  // The same on stream bytes elsewhere: byteCount() of them, then kStreamSlack more that
  // capture may read and playback overwrite (a ring's bytes converted in place, or a buffer
  // made that much longer), so that no conversion needs a copy of its last block.
  bool toHost(const std::uint8_t* stream, const HostChannels& host, bool dither);
  bool fromHost(const HostChannels& host, std::uint8_t* stream, bool dither);
  // Whether playback from these buffers writes every byte of the stream.
  bool fillsStream(const HostChannels& host, bool dither);

  // The widest instruction set the members may use: the machine's widest after every setup;
  // tests narrow it to run each set's members. Never wider than the machine's.
  ConversionPath usePath(ConversionPath wanted);
  ConversionPath path() const { return path_; }

  std::int32_t byteCount() const { return bytes_; }
  std::int32_t frames() const { return frames_; }
  std::uint8_t* data() const { return data_; }

private:
  // Misfit: the buffers do not fit the stream or each other.
  enum class Fit : std::uint8_t { Refused, NoChannels, Misfit, Fits };
  struct HostShape {
    Fit fit;
    std::int32_t frames;
    std::int32_t bits;
  };

  // The member last used for a host width and dither. None is chosen (width 0) after a
  // setup or a change of path.
  template <class Member>
  struct Chosen {
    std::int32_t hostBits = 0;
    bool dither = false;
    Member member = nullptr;
  };

  // The checks both directions make before they touch a sample.
  HostShape shapeOf(const ChannelBuffer* const* buffers, std::int32_t count) const;
  Fit fitOf(const HostChannels& host) const;
  // Whether the samples converted end where the stream does: only then is the slack after
  // it next to them. Fewer frames leave the stream's last bytes as they were.
  bool reachesSlack(const HostChannels& host) const;
  // Buffers that fit, as the buffer switch hands them over.
  static HostChannels describe(const ChannelBuffer* const* buffers, std::int32_t count,
                               const HostShape& shape, std::uint8_t** samples);
  bool runToHost(const std::uint8_t* stream, bool streamSlack, const HostChannels& host, bool dither);
  bool runFromHost(const HostChannels& host, std::uint8_t* stream, bool streamSlack, bool dither);
  ToHostMember captureMember(std::int32_t hostBits, bool dither);
  FromHostMember playbackMember(std::int32_t hostBits, bool dither);
  void clear();

  std::unique_ptr<std::uint8_t[]> owned_;
  std::uint8_t* data_ = nullptr;
  std::uint8_t channels_ = 0;
  std::uint8_t bytesPerSample_ = 0;
  DeviceFormat format_ = DeviceFormat::Unknown;
  std::int32_t frames_ = 0;
  std::int32_t bytes_ = 0;
  ConversionPath path_ = ConversionPath::Scalar;
  Chosen<ToHostMember> capture_;
  Chosen<FromHostMember> playback_;
  DitherNoise noise_;
};
