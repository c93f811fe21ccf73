/*
 * Allocates or frees both halves of every channel buffer for one direction, and builds each half's
 * channel description through describeChannels only after all buffers exist.
 */
#include <driver/host/host_halves.h>

#include <algorithm>

bool HostHalves::allocate(std::int32_t bits, std::int32_t frames, std::int32_t channels) {
  release();
  // Counts below zero or above kMaxChannels are clamped.
  const std::int32_t count = std::clamp(channels, 0, kMaxChannels);
  for (std::int32_t half = 0; half < 2; ++half) {
    for (std::int32_t c = 0; c < count; ++c) {
      if (!buffers_[half][c].allocate(bits, frames)) {
        return false;
      }
    }
  }
  for (std::int32_t half = 0; half < 2; ++half) {
    described_[half] = describeChannels(buffers_[half], count, samples_[half]);
  }
  return true;
}

void HostHalves::release() {
  for (std::int32_t half = 0; half < 2; ++half) {
    described_[half] = {};
    for (ChannelBuffer& buffer : buffers_[half]) {
      buffer.release();
    }
  }
}
