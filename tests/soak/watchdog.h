#pragma once

// Ends a run that hangs: a soak thread stuck in one activity, or a stream the host waits for
// that stopped switching. It prints what every thread is doing and exits with status 3.
#include "thread_board.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace soak {

inline constexpr int kHangExitStatus = 3;

class Watchdog {
public:
  // `stuckStream` names what is wrong with the stream, or returns an empty text.
  Watchdog(const ThreadBoard& board, std::int64_t limitNs, std::function<std::string()> stuckStream);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

private:
  void run();
  [[noreturn]] void endRun(const std::string& reason);

  const ThreadBoard& board_;
  const std::int64_t limitNs_;
  std::function<std::string()> stuckStream_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

} // namespace soak
