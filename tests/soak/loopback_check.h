#pragma once

// The loopback check, on a thread of its own: it takes the captured buffers in switch order
// and checks every frame against what the host played, and it watches the simulated devices
// for playback they could not supply or capture they could not store (the machine did not
// keep up) while the host streams, which it enters in the event book. A buffer is judged only after a look at
// the devices that began after it arrived, so a shortfall is always in the book before the audio it spoiled
// is judged.
#include "capture_queue.h"
#include "event_book.h"
#include "thread_board.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace soak {

struct LoopbackFigures {
  std::int64_t buffers = 0;          // captured buffers checked
  std::int64_t uncheckable = 0;      // buffers of a stream with fewer than two loopback channels
  std::int64_t samples = 0;          // samples checked
  std::int64_t comparedOutside = 0;  // samples outside every window and its recovery
  std::int64_t differingOutside = 0; // of those, samples of frames that were not what was played
  std::string firstDifference;       // where the first of them was
};

class LoopbackCheck {
public:
  // `session` is odd while the host streams and changes at every start and stop.
  LoopbackCheck(CaptureQueue& queue, EventBook& book, const std::atomic<std::int64_t>& switches,
                const std::atomic<std::int64_t>& session, ThreadBoard& board);
  ~LoopbackCheck();
  LoopbackCheck(const LoopbackCheck&) = delete;
  LoopbackCheck& operator=(const LoopbackCheck&) = delete;

  // Checks what is still queued, then ends the thread.
  void finish();
  LoopbackFigures figures() const;

private:
  void run();
  void watchDevices();
  void check(const CapturedBuffer& buffer);

  struct DeviceCounts {
    std::uint64_t periods = 0;
    std::uint64_t shortBytes = 0;
    bool streaming = false;
  };

  CaptureQueue& queue_;
  EventBook& book_;
  const std::atomic<std::int64_t>& switches_;
  const std::atomic<std::int64_t>& session_;
  ThreadBoard& board_;
  std::atomic<bool> finish_{false};
  // Thread-own state:
  std::map<std::uint32_t, DeviceCounts> devices_;
  std::int64_t lastLookSwitch_ = 0;
  std::int64_t lastLookSession_ = 0;
  std::int64_t run_ = -1;
  std::int64_t nextFrame_ = -1; // the frame that continues the stream, -1 when not aligned
  bool lastExact_ = false;
  mutable std::mutex figuresMutex_;
  LoopbackFigures figures_;
  std::thread thread_;
};

} // namespace soak
