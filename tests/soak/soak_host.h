#pragma once

// The soak's host: it runs on the thread that created the driver, as a host's main thread
// does, creates the driver through COM, streams through it, dispatches the thread's messages
// (the driver's device window lives there), answers the driver's reset requests, and on a
// seeded schedule behaves as awkward hosts do. After every release of the driver it checks
// that nothing of it is left: no emulated handle, no thread, no running device stream.
#include <abi/asio.h>
#include <devsim/include/devsim.h>

#include "event_book.h"
#include "host_stream.h"
#include "soak_random.h"
#include "stepped_clock.h"
#include "thread_board.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace soak {

struct HostFigures {
  std::int64_t runs = 0;
  std::int64_t creations = 0;
  std::int64_t releases = 0;
  std::int64_t resetsAnswered = 0;
  std::int64_t crippledRuns = 0; // runs a kernel failure at start left without loopback channels
  std::int64_t leakChecks = 0;
  std::vector<std::string> leaks;
  std::vector<std::string> failures; // calls that answered what they must not
};

class SoakHost {
public:
  SoakHost(EventBook& book, HostStream& stream, ThreadBoard& board, std::uint64_t seed,
           std::vector<int> performanceModes);
  ~SoakHost();
  SoakHost(const SoakHost&) = delete;
  SoakHost& operator=(const SoakHost&) = delete;

  // The host's life on the calling thread, until the deadline; the driver is released at
  // the end.
  void run(std::int64_t deadlineNs);
  HostFigures figures() const;
  // For the watchdog: what is wrong when the host waits for switches that do not come.
  std::string stuckStream(std::int64_t limitNs) const;

private:
  // The driver's life.
  bool create();
  void release();
  bool startStream(); // createBuffers, then start
  bool startOnly();
  void stopOnly();
  bool bringUp();  // create, then startStream
  void tearDown(); // stop and dispose, or not, then release
  void checkNothingLeft();
  void pump();
  void doing(const char* activity);
  void fail(const std::string& what);

  // The schedule.
  void act();
  // `step` a random number of times, dispatching messages after each, within a window.
  void repeatInWindow(Event kind, std::int64_t fewest, std::int64_t most, const std::function<void()>& step);
  void answerReset();
  void stopStartLoop();
  void disposeCreateLoop();
  void recreate();
  void createReleaseBurst();
  void misbehave(Event kind);
  void endMisbehaviour();
  void resetUnderKernelFailures();
  void endKernelFailures(bool force);
  void beginSteppedPhase();
  void endSteppedPhase();
  void askAround();

  EventBook& book_;
  HostStream& stream_;
  ThreadBoard& board_;
  int slot_ = -1;
  Random random_;
  std::vector<int> modes_;
  IASIO* driver_ = nullptr;
  std::int32_t inputs_ = 0;
  std::int32_t outputs_ = 0;
  std::int32_t frames_ = 0;
  double rate_ = 0;
  bool usesOutputReady_ = true;                        // this driver object's host calls outputReady
  std::atomic<std::int64_t> expectSwitchesSinceNs_{0}; // 0: no stream expected
  std::size_t baselineHandles_ = 0;

  std::int64_t nextActionNs_ = 0;
  int misbehaviourWindow_ = -1;
  std::int64_t misbehaviourEndsNs_ = 0;
  int kernelFailureWindow_ = -1;
  std::int64_t kernelFailureEndsNs_ = 0;
  std::int64_t nextSteppedPhaseNs_ = 0;
  std::int64_t steppedPhaseEndsNs_ = 0;
  std::unique_ptr<SteppedClock> steppedClock_;

  mutable std::mutex figuresMutex_;
  HostFigures figures_;
};

} // namespace soak
