#pragma once

// The device side of the soak, on two threads with seeded schedules of their own. One
// unplugs and plugs back the simulated devices (the streaming one among them) with the
// broadcasts the system sends, and plugs new ones: several times a second in storms of a few
// seconds, with calm between them. The other stalls the stream's events for up to a second,
// reports lost milliseconds, asks the driver to drop output, and changes a device's format
// from the device's side. Each of these is an event with a window in the book.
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
  void runPlugs();
  // Sleeps, or less when the soak ends; false once it ends.
  bool pause(std::int64_t ms);
  void unplugAndBack(int slot, bool streamingOne);
  void plugNew(int slot);
  void stall(int slot);
  void reportLostTime(int slot);
  void requestDrop(int slot);
  void changeFormat(int slot);
  std::optional<devsim::DeviceId> streamingDevice() const;
  std::optional<devsim::DeviceId> presentDevice(Random& random, bool streaming);

  EventBook& book_;
  ThreadBoard& board_;
  Random random_;     // the fault thread's
  Random plugRandom_; // the plug thread's
  int newDevices_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
  std::thread plugThread_;
};

} // namespace soak
