/*
 * A single-producer, single-consumer ring: head_ and tail_ only ever grow, their difference is the
 * number of filled slots, and each indexes a slot modulo the slot count. reserve and commit fill
 * the slot at head_, front and release drain the one at tail_.
 */
#include "capture_queue.h"

namespace soak {

CaptureQueue::CaptureQueue(std::size_t slots, std::size_t samplesPerSlot) : slots_(slots) {
  for (CapturedBuffer& slot : slots_) {
    slot.samples.resize(samplesPerSlot);
  }
}

CapturedBuffer* CaptureQueue::reserve() {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  // Unsigned subtraction holds even after the counters wrap; with 4 slots, head 7 and tail 3 mean
  // full.
  if (head - tail_.load(std::memory_order_acquire) >= slots_.size()) {
    overflows_.fetch_add(1);
    return nullptr;
  }
  return &slots_[head % slots_.size()];
}

void CaptureQueue::commit() { head_.fetch_add(1, std::memory_order_release); }

CapturedBuffer* CaptureQueue::front() {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  if (tail == head_.load(std::memory_order_acquire)) {
    return nullptr;
  }
  return &slots_[tail % slots_.size()];
}

void CaptureQueue::release() { tail_.fetch_add(1, std::memory_order_release); }

} // namespace soak
