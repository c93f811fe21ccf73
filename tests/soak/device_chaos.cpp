/*
 * Drives the simulated devices from two threads started in the constructor: run injects stream
 * faults, runPlugs unplugs, replugs and plugs devices, each drawing from its own Random. Each
 * action opens and closes a window in the event book and reports on the thread board, leaving
 * after each action and quitting at the end. Both threads sleep only through pause, which the
 * destructor cuts short by setting stop_ under the mutex and waking them before joining.
 */
#include "device_chaos.h"

#include "trace.h"

#include <chrono>
#include <vector>

namespace soak {
namespace {

// Devices the soak may plug on top of the ones it starts with.
constexpr int kMostNewDevices = 4;
const char* const kProfiles[] = {"generic", "eight-channel"};

} // namespace

// A fixed XOR makes the plug thread's seed differ from the fault thread's. Members start in
// declaration order and the threads come last, so everything they touch exists before they run.
DeviceChaos::DeviceChaos(EventBook& book, ThreadBoard& board, std::uint64_t seed)
    : book_(book), board_(board), random_(seed), plugRandom_(seed ^ 0x5EED'0000'0000'0001ull),
      thread_([this] { run(); }), plugThread_([this] { runPlugs(); }) {}

DeviceChaos::~DeviceChaos() {
  {
    // stop_ changes under the mutex, so a thread between testing the predicate and waiting cannot
    // miss the notify.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  plugThread_.join();
}

bool DeviceChaos::pause(std::int64_t ms) {
  std::unique_lock lock(mutex_);
  // wait_for with a predicate returns true only when stop_ is set, so pause is true after a full
  // sleep and false once stopping.
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void DeviceChaos::run() {
  const int slot = board_.join("soak-devices");
  //                    stall, lost time, drop, format
  const int weights[] = {8, 6, 6, 4};
  while (pause(random_.between(200, 1500))) {
    switch (random_.pick(weights)) {
    case 0:
      stall(slot);
      break;
    case 1:
      reportLostTime(slot);
      break;
    case 2:
      requestDrop(slot);
      break;
    default:
      changeFormat(slot);
      break;
    }
    // leave follows every action, also one that returned early without a target.
    board_.leave(slot);
  }
  board_.quit(slot);
}

void DeviceChaos::runPlugs() {
  const int slot = board_.join("soak-plugs");
  //                    unplug streaming, other, plug new
  const int weights[] = {30, 65, 1};
  // Storms of plugging, several a second, with calm between them in which the loopback is
  // compared outside any plug's window.
  for (bool going = true; going;) {
    // between yields milliseconds here, scaled by 1,000,000 to nanoseconds: a draw of 5000 ends
    // the storm 5,000,000,000 ns from now.
    const std::int64_t stormEndsNs = nowNs() + plugRandom_.between(3'000, 8'000) * 1'000'000;
    while (going && nowNs() < stormEndsNs) {
      // A pause of 50 to 250 ms before each action gives several a second; a stop ends both loops
      // at once.
      going = pause(plugRandom_.between(50, 250));
      if (!going) {
        break;
      }
      switch (plugRandom_.pick(weights)) {
      case 0:
        unplugAndBack(slot, true);
        break;
      case 1:
        unplugAndBack(slot, false);
        break;
      default:
        plugNew(slot);
        break;
      }
      board_.leave(slot);
    }
    // The calm is skipped once stopping, and a stop during it ends the outer loop.
    going = going && pause(plugRandom_.between(3'000, 8'000));
  }
  board_.quit(slot);
}

// The first device, in the order devsim lists them, whose stream info reports streaming.
std::optional<devsim::DeviceId> DeviceChaos::streamingDevice() const {
  for (const devsim::DeviceInfo& device : devsim::devices()) {
    if (const auto info = devsim::streamInfo(device.id); info && info->streaming) {
      return device.id;
    }
  }
  return std::nullopt;
}

// A present device that is (or, with streaming false, is not) the streaming one; without
// such a device, any present one.
std::optional<devsim::DeviceId> DeviceChaos::presentDevice(Random& random, bool streaming) {
  const std::optional<devsim::DeviceId> current = streamingDevice();
  if (streaming && current) {
    return current;
  }
  std::vector<devsim::DeviceId> present;
  std::vector<devsim::DeviceId> others;
  for (const devsim::DeviceInfo& device : devsim::devices()) {
    if (device.present) {
      present.push_back(device.id);
      if (device.id != current) {
        others.push_back(device.id);
      }
    }
  }
  // Asking for a non-streaming device falls back to any present one only when no other exists:
  // with devices 1 (streaming) and 2 present, false gives 2; with only 1 present it gives 1.
  const std::vector<devsim::DeviceId>& from = !streaming && !others.empty() ? others : present;
  if (from.empty()) {
    return std::nullopt;
  }
  return from[static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(from.size()) - 1))];
}

void DeviceChaos::unplugAndBack(int slot, bool streamingOne) {
  const std::optional<devsim::DeviceId> target = presentDevice(plugRandom_, streamingOne);
  if (!target) {
    return;
  }
  // The window's kind follows what the target is now, since presentDevice may have fallen back to
  // another device.
  const bool streams = streamingDevice() == target;
  board_.doing(slot, "unplugging a device");
  const int window = book_.open(streams ? Event::UnplugStreaming : Event::UnplugOther);
  trace("devices: unplugging %u", *target);
  devsim::unplug(*target);
  // A stop cuts this pause short, but the device is still plugged back and the window closed.
  pause(plugRandom_.between(0, 200));
  board_.doing(slot, "plugging a device back");
  devsim::replug(*target);
  book_.close(window);
}

void DeviceChaos::plugNew(int slot) {
  // newDevices_ is touched only by the plug thread; after kMostNewDevices plugs this action does
  // nothing for the rest of the soak.
  if (newDevices_ >= kMostNewDevices) {
    return;
  }
  ++newDevices_;
  board_.doing(slot, "plugging a new device");
  const int window = book_.open(Event::PlugNew);
  devsim::plug(kProfiles[plugRandom_.between(0, 1)]);
  book_.close(window);
}

void DeviceChaos::stall(int slot) {
  const std::optional<devsim::DeviceId> target = streamingDevice();
  if (!target) {
    return;
  }
  const auto ms = static_cast<std::uint32_t>(random_.between(20, 1000));
  board_.doing(slot, "stalling the stream");
  const int window = book_.open(Event::Stall);
  // The pause waits out the stall plus 20 ms only when devsim accepted it, so the window spans the
  // whole stall.
  if (devsim::stall(*target, ms)) {
    pause(ms + 20);
  }
  book_.close(window);
}

void DeviceChaos::reportLostTime(int slot) {
  if (const std::optional<devsim::DeviceId> target = streamingDevice()) {
    board_.doing(slot, "reporting lost time");
    const int window = book_.open(Event::LostTime);
    devsim::addLostMilliseconds(*target, static_cast<std::uint32_t>(random_.between(1, 300)));
    book_.close(window);
  }
}

void DeviceChaos::requestDrop(int slot) {
  const std::optional<devsim::DeviceId> target = streamingDevice();
  const auto info = target ? devsim::streamInfo(*target) : std::nullopt;
  if (!info) {
    return;
  }
  // Whole frames of the device's output, as a kernel driver counts them.
  const std::int64_t frameBytes =
      std::int64_t{info->format.outputChannels} * kernel::bytesPerSample(info->format.outputBits);
  board_.doing(slot, "asking for a drop");
  const int window = book_.open(Event::Drop);
  devsim::requestDrop(*target, static_cast<std::int32_t>(random_.between(1, 10000) * frameBytes));
  // The window stays open 100 ms after the request, so the drop falls inside it.
  pause(100);
  book_.close(window);
}

void DeviceChaos::changeFormat(int slot) {
  const std::optional<devsim::DeviceId> target = presentDevice(random_, random_.chance(0.7));
  const auto info = target ? devsim::device(*target) : std::nullopt;
  const auto profile = info ? devsim::findProfile(info->profile) : std::nullopt;
  if (!profile) {
    return;
  }
  // Starts from the profile's format, keeping its channel counts, then draws one of four rates and
  // one bit depth shared by input and output.
  kernel::StreamFormat format = profile->format;
  const std::uint32_t rates[] = {44100, 48000, 88200, 96000};
  format.rate = rates[random_.between(0, 3)];
  format.inputBits = format.outputBits = random_.chance(0.5) ? 16 : 24;
  board_.doing(slot, "changing a device's format");
  const int window = book_.open(Event::FormatChange);
  trace("devices: %u changes to %u Hz, %u bits", *target, format.rate, format.inputBits);
  devsim::changeFormat(*target, format);
  book_.close(window);
}

} // namespace soak
