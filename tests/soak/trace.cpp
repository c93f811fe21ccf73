/*
 * Writes timestamped lines to stderr once enableTrace has been called; each starts with the
 * seconds since static initialisation, so 1.25 s prints as "    1.250 ".
 */
#include "trace.h"

#include "thread_board.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace soak {
namespace {

std::atomic<bool> enabled{false};
std::mutex lineMutex;
const std::int64_t startNs = nowNs();

} // namespace

void enableTrace() { enabled = true; }

bool tracing() { return enabled.load(); }

void trace(const char* format, ...) {
  if (!enabled) {
    return;
  }
  // Keeps one call's timestamp, text and newline together when several threads trace at once.
  std::lock_guard lock(lineMutex);
  std::fprintf(stderr, "%9.3f ", static_cast<double>(nowNs() - startNs) / 1e9);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

} // namespace soak
