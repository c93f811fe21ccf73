#pragma once

#include <cstdint>
#include <memory>

// One half of one channel's double buffer, in the host's packed little-endian layout. The
// block is 128 bytes longer than the samples so that converters may work in whole words.
class ChannelBuffer {
public:
  static constexpr std::int32_t kSlack = 128;

  // Replaces any earlier allocation; false (and empty) when the block cannot be allocated.
  bool allocate(std::int32_t bits, std::int32_t frames);
  void release();

  std::uint8_t* data() const { return data_.get(); }
  std::int32_t bits() const { return bits_; }
  std::int32_t frames() const { return frames_; }
  std::int32_t size() const { return size_; }
  bool isEmpty() const { return data_ == nullptr; }

private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::int32_t bits_ = 0;
  std::int32_t frames_ = 0;
  std::int32_t size_ = 0;
};

// One direction's half of the host's buffers as the converters take them: where each
// channel's samples start, and the width and length all of them share. A driver describes
// its halves once, when it allocates them, so that a buffer switch looks at no buffer.
struct HostChannels {
  std::uint8_t* const* samples = nullptr;
  std::int32_t count = 0;
  std::int32_t frames = 0;
  std::int32_t bits = 0;

  // The first n channels; the caller has checked that there are n.
  HostChannels first(std::int32_t n) const { return {samples, n, frames, bits}; }
};

// The first count buffers of an array, their sample addresses written to samples (count
// entries). Nothing is described (no samples) when a buffer is empty or differs from the
// first in width or length.
HostChannels describeChannels(const ChannelBuffer* buffers, std::int32_t count, std::uint8_t** samples);
