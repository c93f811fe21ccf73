#pragma once

// Simulated time by hand, for the soak's stepped phases: a thread advances the simulated
// kernel driver one millisecond at a time, at about the pace of real time, and now and then
// lets it oversleep by an exact number of milliseconds: within the catch-up limit the
// kernel makes up every missed period, beyond it the periods are skipped and reported as
// lost time. Each oversleep is an event with a window.
#include "event_book.h"
#include "soak_random.h"
#include "thread_board.h"

#include <atomic>
#include <thread>

namespace soak {

class SteppedClock {
public:
  SteppedClock(EventBook& book, ThreadBoard& board, std::uint64_t seed);
  ~SteppedClock();
  SteppedClock(const SteppedClock&) = delete;
  SteppedClock& operator=(const SteppedClock&) = delete;

private:
  void run();

  EventBook& book_;
  ThreadBoard& board_;
  Random random_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

} // namespace soak
