// Every instruction set this machine runs against the scalar members on arbitrary samples
// and shapes: one conversion per input, of a format pair, host width, direction, dither
// flag, channel count (1 to 8) and frame count (0 to 299, so every set leaves tails of every
// length) the input picks, on a converter whose stream may be longer than the buffers need.
// Every set must write the same stream bytes (those past the converted ones untouched) and
// the same host samples; past its samples a host buffer may only gain the zeros that
// word-wide stores of the last sample leave. The stream sits exactly between guards, or is
// followed by the slack that the buffer switch's streams have, and the host buffers end at
// their slack, so AddressSanitizer sees a step outside either.
#include <abi/kernel.h>
#include <driver/stream/conversion_path.h>
#include <driver/stream/sample_converter.h>

#include "fuzz_input.h"
#include "fuzz_system.h"
#include "guarded_buffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kMostChannels = 8;
constexpr int kMostFrames = 300;
constexpr int kMostExtraFrames = 3;
constexpr int kMostStreamBytes = kMostChannels * (kMostFrames + kMostExtraFrames) * 4;

struct Device {
  int bits;
  bool bigEndian24;
  bool msbLsbMid24;
};
constexpr Device kDevices[] = {{16, false, false}, {20, false, false}, {24, false, false},
                               {24, true, false},  {24, true, true},   {32, false, false}};
constexpr int kHostBits[] = {16, 24, 32};

struct Shape {
  Device device;
  int hostBits;
  bool capture;
  bool dither;
  int channels;
  int frames;
  int converterFrames;
  // Converted as the buffer switch does: on halves described once, on a stream with slack.
  bool streamSlack;
};

Shape shapeOf(FuzzInput& input) {
  Shape shape{};
  shape.device = kDevices[input.byte() % 6];
  shape.hostBits = kHostBits[input.byte() % 3];
  const std::uint8_t flags = input.byte();
  shape.capture = (flags & 1) != 0;
  shape.dither = (flags & 2) != 0;
  shape.channels = 1 + input.byte() % kMostChannels;
  shape.frames = static_cast<int>(input.half() % kMostFrames);
  shape.converterFrames = shape.frames + (flags >> 2) % (kMostExtraFrames + 1);
  shape.streamSlack = (flags & 0x10) != 0;
  return shape;
}

// The rest of the input, repeated as often as the bytes need; a fixed pattern without any.
void fillFrom(const FuzzInput& input, std::uint8_t* bytes, std::size_t size) {
  const std::uint8_t* const rest = input.rest();
  const std::size_t length = input.restSize();
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = length != 0 ? static_cast<std::uint8_t>(rest[i % length] + i / length)
                           : static_cast<std::uint8_t>(i * 37);
  }
}

struct Result {
  std::vector<std::uint8_t> stream;
  std::vector<std::vector<std::uint8_t>> host; // each buffer with its slack
};

// One conversion on one set, from the same starting bytes every time.
Result convert(const Shape& shape, ConversionPath path, const std::vector<std::uint8_t>& streamBytes,
               const std::vector<std::vector<std::uint8_t>>& hostBytes) {
  static GuardedBuffer streamBuffer(kMostStreamBytes + kStreamSlack);
  std::uint8_t* const stream = streamBuffer.take(streamBytes.size() + (shape.streamSlack ? kStreamSlack : 0));
  if (!streamBytes.empty()) {
    std::memcpy(stream, streamBytes.data(), streamBytes.size());
  }
  SampleConverter converter;
  check(converter.setup(stream, shape.channels, shape.device.bits, shape.converterFrames,
                        shape.device.bigEndian24, shape.device.msbLsbMid24, false));
  check(converter.byteCount() == static_cast<std::int32_t>(streamBytes.size()));
  check(converter.usePath(path) == path);

  std::vector<ChannelBuffer> host(static_cast<std::size_t>(shape.channels));
  for (std::size_t c = 0; c < host.size(); ++c) {
    check(host[c].allocate(shape.hostBits, shape.frames));
    std::memcpy(host[c].data(), hostBytes[c].data(), hostBytes[c].size());
  }
  std::uint8_t* samples[kMostChannels];
  const HostChannels described = describeChannels(host.data(), shape.channels, samples);
  bool done = false;
  if (shape.streamSlack) {
    done = shape.capture ? converter.toHost(stream, described, shape.dither)
                         : converter.fromHost(described, stream, shape.dither);
  } else {
    done = shape.capture ? converter.toHost(host.data(), shape.channels, shape.dither)
                         : converter.fromHost(host.data(), shape.channels, shape.dither);
  }
  // Every buffer has data and fits the stream.
  check(done);

  Result result;
  result.stream.assign(stream, stream + streamBytes.size());
  for (const ChannelBuffer& buffer : host) {
    result.host.emplace_back(buffer.data(), buffer.data() + buffer.size() + ChannelBuffer::kSlack);
  }
  return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const Shape shape = shapeOf(input);
  const auto deviceBytes =
      static_cast<int>(kernel::bytesPerSample(static_cast<std::uint32_t>(shape.device.bits)));
  const std::size_t streamSize =
      static_cast<std::size_t>(shape.converterFrames) * shape.channels * deviceBytes;
  const std::size_t samplesSize = static_cast<std::size_t>(shape.frames) * (shape.hostBits / 8);
  const std::size_t hostSize = samplesSize + ChannelBuffer::kSlack;

  std::vector<std::uint8_t> pool(streamSize + hostSize * static_cast<std::size_t>(shape.channels));
  fillFrom(input, pool.data(), pool.size());
  const std::vector<std::uint8_t> streamBytes(pool.begin(),
                                              pool.begin() + static_cast<std::ptrdiff_t>(streamSize));
  std::vector<std::vector<std::uint8_t>> hostBytes;
  for (int c = 0; c < shape.channels; ++c) {
    const auto from =
        pool.begin() + static_cast<std::ptrdiff_t>(streamSize + hostSize * static_cast<std::size_t>(c));
    hostBytes.emplace_back(from, from + static_cast<std::ptrdiff_t>(hostSize));
  }

  const Result scalar = convert(shape, ConversionPath::Scalar, streamBytes, hostBytes);
  const std::size_t converted = static_cast<std::size_t>(shape.frames) * shape.channels * deviceBytes;
  check(std::equal(scalar.stream.begin() + static_cast<std::ptrdiff_t>(converted), scalar.stream.end(),
                   streamBytes.begin() + static_cast<std::ptrdiff_t>(converted)));
  for (int p = static_cast<int>(ConversionPath::Scalar); p <= static_cast<int>(machinePath()); ++p) {
    const Result other =
        p == 0 ? scalar : convert(shape, static_cast<ConversionPath>(p), streamBytes, hostBytes);
    check(other.stream == scalar.stream);
    for (std::size_t c = 0; c < other.host.size(); ++c) {
      const std::vector<std::uint8_t>& mine = other.host[c];
      check(std::equal(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(samplesSize),
                       scalar.host[c].begin()));
      for (std::size_t i = samplesSize; i < hostSize; ++i) {
        check(mine[i] == hostBytes[c][i] || mine[i] == 0);
      }
    }
  }
  return 0;
}
