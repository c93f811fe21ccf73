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

  // A slot for the calling thread; it also names the thread for the thread dump.
  int join(const char* name);
  void doing(int slot, const char* activity);
  void leave(int slot) { doing(slot, nullptr); }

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
  std::atomic<int> used_{0};
};

} // namespace soak
