/*
 * Encodes and decodes the self-numbering frames. playedSample gives the 16-bit sample of one
 * channel for a frame number. frameNumber recovers the number from channel 0 relative to an upper
 * bound and accepts it only when every other channel matches.
 */
#include "frame_code.h"

namespace soak {
namespace {

constexpr std::int64_t kCycle = 65536;

std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

} // namespace

std::int16_t playedSample(std::int32_t channel, std::int64_t frame) {
  if (channel == 0) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(frame % kCycle));
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(
      mix(static_cast<std::uint64_t>(frame) * 8 + static_cast<std::uint64_t>(channel))));
}

std::int64_t frameNumber(const std::int16_t* samples, std::int32_t channels, std::int64_t latest) {
  if (channels < 2 || latest < 0) {
    return -1;
  }
  const auto low = static_cast<std::int64_t>(static_cast<std::uint16_t>(samples[0]));
  // Takes the latest frame not after latest whose low 16 bits equal channel 0. With latest 70000
  // and low 4000: 66000 % 65536 = 464, so frame = 69536, and 69536 % 65536 = 4000.
  const std::int64_t frame = latest - ((latest - low) % kCycle + kCycle) % kCycle;
  if (frame < 0) {
    return -1;
  }
  for (std::int32_t c = 1; c < channels; ++c) {
    if (samples[c] != playedSample(c, frame)) {
      return -1;
    }
  }
  return frame;
}

} // namespace soak
