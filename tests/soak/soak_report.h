#pragma once

// What a soak run prints at its end, and whether it passed.
#include "event_book.h"
#include "loopback_check.h"
#include "soak_host.h"

#include <cstdint>

namespace soak {

struct SoakResult {
  std::uint64_t seed = 0;
  double seconds = 0;
  std::int64_t switches = 0;
  std::int64_t framesPlayed = 0;
  std::int64_t lostBuffers = 0; // captured buffers the check had no room for
  const EventBook& book;
  HostFigures host;
  LoopbackFigures loopback;
};

// Prints the figures; true when the run passed.
bool printReport(const SoakResult& result);

} // namespace soak
