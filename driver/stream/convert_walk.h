#pragma once

#include <driver/stream/convert_layouts.h>
#include <driver/stream/dither_noise.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// The sample-by-sample walk the scalar members are built on, and the channel counts that
// every member is built for. Internal to each file that includes it, so that the compiler
// inlines it as it would a file's own.
namespace sample_walk {
namespace {

template <int NoiseBits>
std::uint32_t nextNoise(DitherNoise& noise) {
  noise.step();
  if constexpr (NoiseBits == 8) {
    return noise.noise8();
  } else if constexpr (NoiseBits == 12) {
    return noise.noise12();
  } else {
    static_assert(NoiseBits == 16);
    return noise.noise16();
  }
}

// The noise goes in at the source's least significant bit; the sum wraps without rounding
// or clipping before the store keeps the upper bytes.
template <class Source, class Target, int NoiseBits>
void convertSample(const std::uint8_t* from, std::uint8_t* to, DitherNoise& noise) {
  std::uint32_t v = Source::load(from);
  if constexpr (NoiseBits != 0) {
    v += nextNoise<NoiseBits>(noise) << (32 - Source::kBits);
  }
  Target::store(to, v);
}

// A device layout moved through whole words (Wide) or sample by sample.
template <class Layout, bool Wide>
struct StreamAccess {
  static constexpr int kBytes = Layout::kBytes;
  static constexpr int kBits = Layout::kBits;
  static std::uint32_t load(const std::uint8_t* p) { return Wide ? Layout::loadWide(p) : Layout::load(p); }
  static void store(std::uint8_t* p, std::uint32_t v) {
    Wide ? Layout::storeWide(p, v) : Layout::store(p, v);
  }
};

constexpr std::int32_t kMostChannels = 255;

// Visits every sample of frames [first, end) once in stream order (frame by frame, channel
// by channel), which both the noise (one step per dithered sample, in that order) and the
// wide stream access (the byte after a sample is the next one visited) rely on. Every frame
// but the last moves its stream samples as whole words; the last one stays inside the
// stream. A Fixed channel count lets the compiler keep every channel's buffer in a register.
template <class Device, class Host, int Fixed, class StreamByte, class HostByte, class Visit>
void forEachSample(StreamByte* stream, HostByte* const* host, std::int32_t channels, std::int32_t first,
                   std::int32_t end, DitherNoise& noise, Visit visit) {
  const std::int32_t count = Fixed != 0 ? Fixed : channels;
  HostByte* samples[Fixed != 0 ? Fixed : kMostChannels];
  for (std::int32_t c = 0; c < count; ++c) {
    samples[c] = host[c];
  }
  stream += static_cast<std::size_t>(first) * count * Device::kBytes;
  // Each run works on a copy of the noise: byte stores may alias anything, a local whose
  // address never leaves the run cannot be aliased, so its state stays in registers.
  const auto run = [&](auto wide, std::int32_t from, std::int32_t to) {
    DitherNoise local = noise;
    for (std::int32_t frame = from; frame < to; ++frame) {
      const std::size_t at = static_cast<std::size_t>(frame) * Host::kBytes;
      if constexpr (Fixed != 0) {
        // Spelled out: a loop over the channels is not unrolled at every optimisation level.
        [&]<std::size_t... C>(std::index_sequence<C...>) {
          (visit(wide, stream + C * Device::kBytes, samples[C] + at, local), ...);
        }
        (std::make_index_sequence<Fixed>{});
        stream += Fixed * Device::kBytes;
      } else {
        for (std::int32_t c = 0; c < count; ++c) {
          visit(wide, stream, samples[c] + at, local);
          stream += Device::kBytes;
        }
      }
    }
    noise = local;
  };
  if (end > first) {
    run(std::true_type{}, first, end - 1);
    run(std::false_type{}, end - 1, end);
  }
}

// Channel counts that get a walk of their own; 0 stands for every other count.
template <class Body>
auto withChannelCount(std::int32_t channels, Body body) {
  switch (channels) {
  case 1:
    return body(std::integral_constant<int, 1>{});
  case 2:
    return body(std::integral_constant<int, 2>{});
  case 4:
    return body(std::integral_constant<int, 4>{});
  case 6:
    return body(std::integral_constant<int, 6>{});
  case 8:
    return body(std::integral_constant<int, 8>{});
  default:
    return body(std::integral_constant<int, 0>{});
  }
}

template <class Device, class Host, int NoiseBits>
void toHostFrames(const std::uint8_t* stream, std::uint8_t* const* host, std::int32_t channels,
                  std::int32_t first, std::int32_t end, DitherNoise& noise) {
  withChannelCount(channels, [&](auto fixed) {
    forEachSample<Device, Host, fixed>(
        stream, host, channels, first, end, noise,
        [](auto wide, const std::uint8_t* from, std::uint8_t* to, DitherNoise& local) {
          convertSample<StreamAccess<Device, wide>, Host, NoiseBits>(from, to, local);
        });
  });
}

template <class Device, class Host, int NoiseBits>
void fromHostFrames(const std::uint8_t* const* host, std::uint8_t* stream, std::int32_t channels,
                    std::int32_t first, std::int32_t end, DitherNoise& noise) {
  withChannelCount(channels, [&](auto fixed) {
    forEachSample<Device, Host, fixed>(
        stream, host, channels, first, end, noise,
        [](auto wide, std::uint8_t* to, const std::uint8_t* from, DitherNoise& local) {
          convertSample<Host, StreamAccess<Device, wide>, NoiseBits>(from, to, local);
        });
  });
}

} // namespace
} // namespace sample_walk
