#pragma once

// Captured buffers on their way from the host's bufferSwitch (the driver's streaming thread)
// to the loopback check: a fixed ring of slots allocated up front, so a switch never
// allocates. One producer, one consumer.
#include <atomic>
#include <cstdint>
#include <vector>

namespace soak {

struct CapturedBuffer {
  std::int64_t switchIndex = 0;
  std::int64_t run = 0;          // which start of the host's stream it belongs to
  std::int64_t playedBefore = 0; // frames the host had played before this switch
  std::int64_t arrivedNs = 0;
  std::int32_t channels = 0;
  std::int32_t frames = 0;
  std::vector<std::int16_t> samples; // interleaved, channels x frames
};

class CaptureQueue {
public:
  CaptureQueue(std::size_t slots, std::size_t samplesPerSlot);

  // The slot to fill, or null when the ring is full (the buffer is then counted as lost).
  CapturedBuffer* reserve();
  void commit();
  // The oldest filled slot, or null; release() hands it back.
  CapturedBuffer* front();
  void release();

  std::int64_t overflows() const { return overflows_.load(); }

private:
  std::vector<CapturedBuffer> slots_;
  std::atomic<std::size_t> head_{0}; // next to fill
  std::atomic<std::size_t> tail_{0}; // next to take
  std::atomic<std::int64_t> overflows_{0};
};

} // namespace soak
