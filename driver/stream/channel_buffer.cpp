/*
 * Allocates and frees a channel's zero-filled sample block, and gathers an array of matching
 * buffers into the HostChannels view the converters take.
 */
#include <abi/kernel.h>
#include <driver/stream/channel_buffer.h>

#include <new>

bool ChannelBuffer::allocate(std::int32_t bits, std::int32_t frames) {
  release();
  const std::int64_t size = std::int64_t{frames} * kernel::bytesPerSample(bits);
  // The size is computed in 64 bits, so frames × bytes per sample cannot overflow before it is
  // checked against INT32_MAX less the slack. A refused size leaves the buffer released, since
  // release ran first.
  if (frames < 0 || size > INT32_MAX - kSlack) {
    return false;
  }
  // The trailing () zero-fills the whole block, the slack included.
  data_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size + kSlack)]());
  if (!data_) {
    return false;
  }
  bits_ = bits;
  frames_ = frames;
  size_ = static_cast<std::int32_t>(size);
  return true;
}

void ChannelBuffer::release() {
  data_.reset();
  bits_ = 0;
  frames_ = 0;
  size_ = 0;
}

HostChannels describeChannels(const ChannelBuffer* buffers, std::int32_t count, std::uint8_t** samples) {
  if (buffers == nullptr || samples == nullptr || count < 0) {
    return {};
  }
  for (std::int32_t c = 0; c < count; ++c) {
    const ChannelBuffer& buffer = buffers[c];
    // Every buffer is compared with the first, so a single empty or mismatched buffer makes the
    // whole description empty.
    if (buffer.isEmpty() || buffer.bits() != buffers[0].bits() || buffer.frames() != buffers[0].frames()) {
      return {};
    }
    samples[c] = buffer.data();
  }
  // A count of 0 gives a description with no channels, zero frames and zero bits.
  return {samples, count, count > 0 ? buffers[0].frames() : 0, count > 0 ? buffers[0].bits() : 0};
}
