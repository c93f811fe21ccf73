/*
 * Runs a thread that advances simulated time in one-millisecond steps and sleeps about a
 * millisecond between them. After every 200 to 1500 steps it injects an oversleep of 2 to 150
 * milliseconds, wrapped in an event window. The destructor stops the thread and joins it.
 */
#include "stepped_clock.h"

#include <devsim/include/devsim.h>

#include <chrono>

namespace soak {

SteppedClock::SteppedClock(EventBook& book, ThreadBoard& board, std::uint64_t seed)
    : book_(book), board_(board), random_(seed), thread_([this] { run(); }) {}

SteppedClock::~SteppedClock() {
  stop_ = true;
  thread_.join();
}

void SteppedClock::run() {
  const int slot = board_.join("soak-stepper");
  std::int64_t untilOversleep = random_.between(200, 1500);
  // stop_ is checked once per step, so the destructor can wait through one step, a possible
  // oversleep and one sleep.
  while (!stop_) {
    board_.doing(slot, "advancing simulated time");
    devsim::advance(1);
    if (--untilOversleep <= 0) {
      board_.doing(slot, "letting the kernel oversleep");
      const int window = book_.open(Event::Oversleep);
      devsim::oversleep(static_cast<std::uint32_t>(random_.between(2, 150)));
      book_.close(window);
      untilOversleep = random_.between(200, 1500);
    }
    // The slot is left idle before sleeping, so the watchdog does not count the pause as a long
    // activity.
    board_.leave(slot);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  board_.quit(slot);
}

} // namespace soak
