/*
 * Gives the monotonic clock in nanoseconds and keeps a fixed table of lock-free thread slots.
 * Threads claim a slot by name, record their current activity with a timestamp, and free the slot
 * when they quit. entries() takes a snapshot of every slot for the watchdog.
 */
#include "thread_board.h"

#include <pthread.h>
#include <time.h>

namespace soak {

std::int64_t nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

int ThreadBoard::join(const char* name) {
  for (std::size_t i = 0; i < kSlots; ++i) {
    const char* free = nullptr;
    // The compare-exchange takes a slot only while its name is null, so threads joining at the
    // same time each get a different slot.
    if (slots_[i].name.compare_exchange_strong(free, name)) {
      pthread_setname_np(pthread_self(), name);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void ThreadBoard::quit(int slot) {
  if (slot < 0 || slot >= static_cast<int>(kSlots)) {
    return;
  }
  leave(slot);
  // leave runs first, so the activity is cleared before the name is freed and the next owner
  // starts idle.
  slots_[static_cast<std::size_t>(slot)].name = nullptr;
}

void ThreadBoard::doing(int slot, const char* activity) {
  if (slot < 0 || slot >= static_cast<int>(kSlots)) {
    return;
  }
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  s.sinceNs = nowNs();
  s.activity = activity;
}

std::array<ThreadBoard::Entry, ThreadBoard::kSlots> ThreadBoard::entries() const {
  std::array<Entry, kSlots> out;
  for (std::size_t i = 0; i < kSlots; ++i) {
    out[i] = {slots_[i].name.load(), slots_[i].activity.load(), slots_[i].sinceNs.load()};
  }
  return out;
}

} // namespace soak
