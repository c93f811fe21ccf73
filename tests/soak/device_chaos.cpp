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

DeviceChaos::DeviceChaos(EventBook& book, ThreadBoard& board, std::uint64_t seed)
    : book_(book), board_(board), random_(seed), thread_([this] { run(); }) {}

DeviceChaos::~DeviceChaos() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool DeviceChaos::pause(std::int64_t ms) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void DeviceChaos::run() {
  slot_ = board_.join("soak-devices");
  //                    unplug streaming, other, plug new, stall, lost time, drop, format
  const int weights[] = {14, 10, 1, 8, 6, 6, 4};
  while (pause(random_.between(200, 1500))) {
    switch (random_.pick(weights)) {
    case 0:
      unplugAndBack(true);
      break;
    case 1:
      unplugAndBack(false);
      break;
    case 2:
      plugNew();
      break;
    case 3:
      stall();
      break;
    case 4:
      reportLostTime();
      break;
    case 5:
      requestDrop();
      break;
    default:
      changeFormat();
      break;
    }
    board_.leave(slot_);
  }
  board_.leave(slot_);
}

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
std::optional<devsim::DeviceId> DeviceChaos::presentDevice(bool streaming) {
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
  const std::vector<devsim::DeviceId>& from = !streaming && !others.empty() ? others : present;
  if (from.empty()) {
    return std::nullopt;
  }
  return from[static_cast<std::size_t>(random_.between(0, static_cast<std::int64_t>(from.size()) - 1))];
}

void DeviceChaos::unplugAndBack(bool streamingOne) {
  const std::optional<devsim::DeviceId> target = presentDevice(streamingOne);
  if (!target) {
    return;
  }
  const bool streams = streamingDevice() == target;
  board_.doing(slot_, "unplugging a device");
  const int window = book_.open(streams ? Event::UnplugStreaming : Event::UnplugOther);
  trace("devices: unplugging %u", *target);
  devsim::unplug(*target);
  pause(random_.between(0, 800));
  board_.doing(slot_, "plugging a device back");
  devsim::replug(*target);
  book_.close(window);
}

void DeviceChaos::plugNew() {
  if (newDevices_ >= kMostNewDevices) {
    return;
  }
  ++newDevices_;
  board_.doing(slot_, "plugging a new device");
  const int window = book_.open(Event::PlugNew);
  devsim::plug(kProfiles[random_.between(0, 1)]);
  book_.close(window);
}

void DeviceChaos::stall() {
  const std::optional<devsim::DeviceId> target = streamingDevice();
  if (!target) {
    return;
  }
  const auto ms = static_cast<std::uint32_t>(random_.between(20, 1000));
  board_.doing(slot_, "stalling the stream");
  const int window = book_.open(Event::Stall);
  if (devsim::stall(*target, ms)) {
    pause(ms + 20);
  }
  book_.close(window);
}

void DeviceChaos::reportLostTime() {
  if (const std::optional<devsim::DeviceId> target = streamingDevice()) {
    board_.doing(slot_, "reporting lost time");
    const int window = book_.open(Event::LostTime);
    devsim::addLostMilliseconds(*target, static_cast<std::uint32_t>(random_.between(1, 300)));
    book_.close(window);
  }
}

void DeviceChaos::requestDrop() {
  const std::optional<devsim::DeviceId> target = streamingDevice();
  const auto info = target ? devsim::streamInfo(*target) : std::nullopt;
  if (!info) {
    return;
  }
  // Whole frames of the device's output, as a kernel driver counts them.
  const std::int64_t frameBytes =
      std::int64_t{info->format.outputChannels} * kernel::bytesPerSample(info->format.outputBits);
  board_.doing(slot_, "asking for a drop");
  const int window = book_.open(Event::Drop);
  devsim::requestDrop(*target, static_cast<std::int32_t>(random_.between(1, 10000) * frameBytes));
  pause(100);
  book_.close(window);
}

void DeviceChaos::changeFormat() {
  const std::optional<devsim::DeviceId> target = presentDevice(random_.chance(0.7));
  const auto info = target ? devsim::device(*target) : std::nullopt;
  const auto profile = info ? devsim::findProfile(info->profile) : std::nullopt;
  if (!profile) {
    return;
  }
  kernel::StreamFormat format = profile->format;
  const std::uint32_t rates[] = {44100, 48000, 88200, 96000};
  format.rate = rates[random_.between(0, 3)];
  format.inputBits = format.outputBits = random_.chance(0.5) ? 16 : 24;
  board_.doing(slot_, "changing a device's format");
  const int window = book_.open(Event::FormatChange);
  trace("devices: %u changes to %u Hz, %u bits", *target, format.rate, format.inputBits);
  devsim::changeFormat(*target, format);
  book_.close(window);
}

} // namespace soak
