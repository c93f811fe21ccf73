#pragma once

// The streaming side of the soak host: the callbacks the driver calls, on its streaming
// thread. Every switch hands the captured input halves to the loopback check, fills the
// output halves with the numbered frames, and then misbehaves as the host thread asked:
// outputReady inside the callback, late from another thread, or not at all, and now and
// then a callback that takes two buffer periods.
#include <abi/asio.h>

#include "capture_queue.h"
#include "soak_random.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace soak {

enum class OutputReadyUse { NotUsed, Inside, Late, Never };

class HostStream {
public:
  HostStream(CaptureQueue& queue, std::uint64_t seed);
  ~HostStream();
  HostStream(const HostStream&) = delete;
  HostStream& operator=(const HostStream&) = delete;

  // Host thread, while no stream runs: buffers for every channel, and the callbacks.
  ASIOError createBuffers(IASIO& driver, std::int32_t inputs, std::int32_t outputs, std::int32_t frames,
                          double rate);
  // Host thread, before the driver object goes: no late outputReady reaches it afterwards.
  void forgetDriver();
  // Each start of the stream is a run of its own for the loopback check; the host ends a run
  // before it stops, disposes or releases.
  void beginRun() {
    run_.fetch_add(1);
    session_.fetch_add(1);
  }
  void endRun() {
    if (session_.load() % 2 == 1) {
      session_.fetch_add(1);
    }
  }
  // Odd while the host streams; it changes with every start and end of a run.
  const std::atomic<std::int64_t>& session() const { return session_; }
  std::int32_t loopChannels() const { return loopChannels_; }

  void useOutputReady(OutputReadyUse use) { outputReadyUse_ = use; }
  OutputReadyUse outputReadyUse() const { return outputReadyUse_.load(); }
  void slowSwitches(bool on) { slow_ = on; }

  const std::atomic<std::int64_t>& switches() const { return switches_; }
  std::int64_t lastSwitchNs() const { return lastSwitchNs_.load(); }
  std::int64_t switchesOfRun() const { return switchesOfRun_.load(); }
  // What the driver asked for through asioMessage, taken once.
  bool takeResetRequest() { return resetRequested_.exchange(false); }
  bool takeLatenciesChanged() { return latenciesChanged_.exchange(false); }
  std::int64_t framesPlayed() const { return played_.load(); }

private:
  static void bufferSwitch(std::int32_t index, ASIOBool direct);
  static std::int32_t asioMessage(std::int32_t selector, std::int32_t value, void* message, double* opt);
  void onSwitch(std::int32_t index);
  void callLate();

  CaptureQueue& queue_;
  ASIOCallbacks callbacks_{};
  std::vector<ASIOBufferInfo> infos_;
  std::int32_t inputs_ = 0;
  std::int32_t outputs_ = 0;
  std::int32_t loopChannels_ = 0;
  std::int32_t frames_ = 0;
  std::int64_t periodNs_ = 0;
  Random random_; // the streaming thread's
  std::atomic<std::int64_t> run_{0};
  std::atomic<std::int64_t> session_{0};
  std::atomic<std::int64_t> switches_{0};
  std::atomic<std::int64_t> switchesOfRun_{0};
  std::int64_t runSeen_ = -1;
  std::atomic<std::int64_t> lastSwitchNs_{0};
  std::atomic<std::int64_t> played_{0};
  std::atomic<OutputReadyUse> outputReadyUse_{OutputReadyUse::Inside};
  std::atomic<bool> slow_{false};
  std::atomic<bool> resetRequested_{false};
  std::atomic<bool> latenciesChanged_{false};

  // The late outputReady: due time and the thread that calls it.
  std::mutex lateMutex_;
  std::condition_variable lateWake_;
  IASIO* driver_ = nullptr; // guarded by lateMutex_
  std::int64_t lateDueNs_ = 0;
  bool stop_ = false;
  std::thread late_;
};

} // namespace soak
