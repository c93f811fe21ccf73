#pragma once

// What each of the soak's own threads is doing and since when, for the watchdog: an
// activity that lasts too long is a hang.
#include <array>
#include <atomic>
#include <cstdint>

namespace soak {

std::int64_t nowNs();

class ThreadBoard {
public:
  static constexpr std::size_t kSlots = 8;

  // A free slot for the calling thread, -1 when all are taken; it also names the thread for
  // the thread dump.
  int join(const char* name);
  void doing(int slot, const char* activity);
  void leave(int slot) { doing(slot, nullptr); }
  // The thread ends: its slot is free for the next one, so threads that come and go (one
  // stepper per stepped-time phase) stay watched however many there were.
  void quit(int slot);

  struct Entry {
    const char* name = nullptr;
    const char* activity = nullptr;
    std::int64_t sinceNs = 0;
  };
  std::array<Entry, kSlots> entries() const;

private:
  struct Slot {
    std::atomic<const char*> name{nullptr};
    std::atomic<const char*> activity{nullptr};
    std::atomic<std::int64_t> sinceNs{0};
  };
  std::array<Slot, kSlots> slots_;
};

} // namespace soak
