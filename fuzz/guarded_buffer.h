#pragma once

// A buffer for one step of a fuzz input, without an allocation per step: one block is made
// once, and each step gets `size` bytes of it; AddressSanitizer is told that the bytes before
// and after them are off limits, so a read or write outside the step's buffer is caught as
// it would be at the edges of a fresh allocation of that size.
#include <cstddef>
#include <cstdint>
#include <sanitizer/asan_interface.h>
#include <vector>

class GuardedBuffer {
public:
  explicit GuardedBuffer(std::size_t capacity) : capacity_(capacity), block_(kGuard + capacity + kGuard) {}

  // `size` bytes (at most the capacity) whose contents are whatever an earlier step left;
  // null for none.
  std::uint8_t* take(std::size_t size) {
    ASAN_UNPOISON_MEMORY_REGION(block_.data(), block_.size());
    ASAN_POISON_MEMORY_REGION(block_.data(), kGuard);
    ASAN_POISON_MEMORY_REGION(block_.data() + kGuard + size, block_.size() - kGuard - size);
    return size == 0 ? nullptr : block_.data() + kGuard;
  }
  std::size_t capacity() const { return capacity_; }

private:
  // Whole shadow granules, so the buffer starts on one.
  static constexpr std::size_t kGuard = 64;
  std::size_t capacity_;
  std::vector<std::uint8_t> block_;
};
