#pragma once

#include <driver/stream/channel_buffer.h>

#include <cstdint>

// One direction's double buffer for the host: both halves of every channel, each half
// described for the converters when it is allocated, so that a buffer switch hands them
// over without looking at a buffer.
class HostHalves {
public:
  static constexpr std::int32_t kMaxChannels = 8;

  HostHalves() = default;
  HostHalves(const HostHalves&) = delete;
  HostHalves& operator=(const HostHalves&) = delete;

  // Both halves of the first channels (at most kMaxChannels); false when one cannot be
  // allocated, and then the halves allocated so far stay until release.
  bool allocate(std::int32_t bits, std::int32_t frames, std::int32_t channels);
  void release();

  // Half 0 is the host's buffers[0].
  const ChannelBuffer& buffer(std::int32_t half, std::int32_t channel) const {
    return buffers_[half][channel];
  }
  // No channels before allocate and after release.
  const HostChannels& described(std::int32_t half) const { return described_[half]; }

private:
  ChannelBuffer buffers_[2][kMaxChannels];
  std::uint8_t* samples_[2][kMaxChannels] = {};
  HostChannels described_[2];
};
