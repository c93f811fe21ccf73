#pragma once

// The device side of the soak, on a thread of its own and a seeded schedule: it unplugs and
// plugs back the simulated devices (the streaming one among them) with the broadcasts the
// system sends, plugs new ones, stalls the stream's events for up to a second, reports lost
// milliseconds, asks the driver to drop output, and changes a device's format from the
// device's side. Each of these is an event with a window in the book.
#include <devsim/include/devsim.h>

#include "event_book.h"
#include "soak_random.h"
#include "thread_board.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace soak {

class DeviceChaos {
public:
  DeviceChaos(EventBook& book, ThreadBoard& board, std::uint64_t seed);
  ~DeviceChaos();
  DeviceChaos(const DeviceChaos&) = delete;
  DeviceChaos& operator=(const DeviceChaos&) = delete;

private:
  void run();
  // Sleeps, or less when the soak ends; false once it ends.
  bool pause(std::int64_t ms);
  void unplugAndBack(bool streamingOne);
  void plugNew();
  void stall();
  void reportLostTime();
  void requestDrop();
  void changeFormat();
  std::optional<devsim::DeviceId> streamingDevice() const;
  std::optional<devsim::DeviceId> presentDevice(bool streaming);

  EventBook& book_;
  ThreadBoard& board_;
  int slot_ = -1;
  Random random_;
  int newDevices_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

} // namespace soak
