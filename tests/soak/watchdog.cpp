/*
 * A thread checks every 500 ms for a board entry held in one activity longer than limitNs, or a
 * nonempty report from stuckStream. Either case ends the process in endRun, which prints the
 * board, dumps all threads and exits with kHangExitStatus. The destructor sets stop_ under the
 * mutex and wakes the thread, so it stops without waiting out the interval.
 */
#include "watchdog.h"

#include "thread_dump.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace soak {

Watchdog::Watchdog(const ThreadBoard& board, std::int64_t limitNs, std::function<std::string()> stuckStream)
    : board_(board), limitNs_(limitNs), stuckStream_(std::move(stuckStream)), thread_([this] { run(); }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Watchdog::run() {
  pthread_setname_np(pthread_self(), "soak-watchdog");
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stop_; })) {
    const std::int64_t now = nowNs();
    for (const ThreadBoard::Entry& entry : board_.entries()) {
      // With a 10 s limit, an activity begun 12.5 s ago ends the run with "... for 12500 ms";
      // entries with no name or activity are skipped.
      if (entry.name != nullptr && entry.activity != nullptr && now - entry.sinceNs > limitNs_) {
        endRun(std::string(entry.name) + " has been " + entry.activity + " for " +
               std::to_string((now - entry.sinceNs) / 1'000'000) + " ms");
      }
    }
    if (const std::string stuck = stuckStream_(); !stuck.empty()) {
      endRun(stuck);
    }
  }
}

void Watchdog::endRun(const std::string& reason) {
  std::fprintf(stderr, "\nsoak: HANG: %s\n", reason.c_str());
  const std::int64_t now = nowNs();
  for (const ThreadBoard::Entry& entry : board_.entries()) {
    if (entry.name != nullptr) {
      std::fprintf(stderr, "  %-12s %s for %lld ms\n", entry.name,
                   entry.activity != nullptr ? entry.activity : "idle",
                   static_cast<long long>((now - entry.sinceNs) / 1'000'000));
    }
  }
  dumpAllThreads();
  std::fprintf(stderr, "soak: FAIL (hang)\n");
  std::fflush(nullptr);
  // _Exit runs no destructors, so ~Watchdog never joins this thread.
  std::_Exit(kHangExitStatus);
}

} // namespace soak
