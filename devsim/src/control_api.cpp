// The C++ control API over the process's simulator.
#include <devsim/include/devsim.h>

#include "configuration.h"
#include "descriptor_image.h"
#include "simulator.h"

#include <algorithm>

namespace devsim {
namespace {

// Every function below goes through the one process-wide simulator instance.
Simulator& simulator() { return Simulator::instance(); }

// Runs `action` on the device's state; false for an unknown or unplugged device.
bool onState(DeviceId id, const std::function<void(DeviceState&)>& action) {
  const auto device = simulator().find(id);
  // Finding the device is not enough: withState also returns false while the device is unplugged.
  return device && device->withState(action);
}

// Unlike onState, this takes no device lock and does not check presence; the result is whatever
// the engine action returns.
bool onEngine(DeviceId id, const std::function<bool(StreamEngine&)>& action) {
  const auto device = simulator().find(id);
  return device && action(device->engine());
}

// Faults are reached whether the device is plugged in or not, because withFaults does not check
// presence; the result is false only for an unknown id.
bool onFaults(DeviceId id, const std::function<void(RequestFaults&)>& action) {
  const auto device = simulator().find(id);
  if (device) {
    device->withFaults(action);
  }
  return device != nullptr;
}

} // namespace

std::vector<std::string> profileNames() { return simulator().profileNames(); }
std::optional<Profile> findProfile(const std::string& name) { return simulator().findProfile(name); }
void defineProfile(const Profile& profile) { simulator().defineProfile(profile); }

DeviceId plug(const std::string& profileName) { return simulator().plug(profileName, true); }
bool unplug(DeviceId id) { return simulator().unplug(id); }
bool replug(DeviceId id) { return simulator().replug(id); }
bool requestRemoval(DeviceId id) { return simulator().requestRemoval(id); }

std::vector<DeviceInfo> devices() {
  std::vector<DeviceInfo> list;
  // Each DeviceInfo is taken under its own device's lock, one device at a time, so the list is not
  // a single atomic snapshot.
  for (const auto& device : simulator().all()) {
    list.push_back(device->info());
  }
  return list;
}

std::optional<DeviceInfo> device(DeviceId id) {
  const auto found = simulator().find(id);
  return found ? std::optional<DeviceInfo>(found->info()) : std::nullopt;
}

bool setClockMode(ClockMode mode) { return simulator().setClockMode(mode); }
ClockMode clockMode() { return simulator().clockMode(); }
void advance(std::uint32_t ms) { simulator().advance(ms); }
void oversleep(std::uint32_t ms) { simulator().oversleep(ms); }

std::optional<StreamInfo> streamInfo(DeviceId id) {
  const auto found = simulator().find(id);
  return found ? std::optional<StreamInfo>(found->streamInfo()) : std::nullopt;
}

std::vector<std::uint8_t> takePlayed(DeviceId id) {
  const auto found = simulator().find(id);
  return found ? found->engine().takePlayed() : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> takeCaptured(DeviceId id) {
  const auto found = simulator().find(id);
  return found ? found->engine().takeCaptured() : std::vector<std::uint8_t>{};
}

bool setCaptureSignal(DeviceId id, CaptureSignal signal) {
  // The state is set first, and because of && the engine is not told when the device is unplugged.
  // The state value lasts only for this connection, since connect rebuilds the state from the
  // profile.
  return onState(id, [&](DeviceState& state) { state.signal = signal; }) &&
         onEngine(id, [&](StreamEngine& engine) {
           engine.setSignal(signal);
           return true;
         });
}

std::vector<ClassRequestRecord> classRequests(DeviceId id) {
  std::vector<ClassRequestRecord> records;
  // Copies the records out under the lock. An unknown or unplugged device gives an empty list, the
  // same as a device with no records.
  onState(id, [&](DeviceState& state) { records = state.classRequests; });
  return records;
}

std::optional<OrinState> orinState(DeviceId id) {
  std::optional<OrinState> result;
  // nullopt both for an unplugged device and for one whose state has no Orin controller.
  onState(id, [&](DeviceState& state) {
    if (state.orin) {
      result = state.orin->state();
    }
  });
  return result;
}

std::optional<PyxisState> pyxisState(DeviceId id) {
  std::optional<PyxisState> result;
  onState(id, [&](DeviceState& state) {
    if (state.pyxis) {
      result = state.pyxis->state();
    }
  });
  return result;
}

std::optional<kernel::MixerState> mixerState(DeviceId id) {
  std::optional<kernel::MixerState> result;
  onState(id, [&](DeviceState& state) { result = state.mixer; });
  return result;
}

bool setMixerRestart(DeviceId id, MixerRestart policy) {
  return onState(id, [&](DeviceState& state) { state.mixerRestart = policy; });
}

bool failRequests(DeviceId id, std::uint32_t code, std::uint32_t times, std::uint32_t error) {
  // A fault with no reply size fails the request with `error`. shortenReplies instead passes error
  // 0 with a byte limit: Device::ioControl then runs the handler and cuts `returned` down to that
  // limit.
  return onFaults(id, [&](RequestFaults& faults) { faults.add({code, times, error, std::nullopt}); });
}

bool shortenReplies(DeviceId id, std::uint32_t code, std::uint32_t times, std::uint32_t bytes) {
  return onFaults(id, [&](RequestFaults& faults) { faults.add({code, times, 0, bytes}); });
}

bool failOpens(DeviceId id, std::uint32_t times, std::uint32_t error) {
  return onFaults(id, [&](RequestFaults& faults) { faults.failOpens(times, error); });
}

bool clearFaults(DeviceId id) {
  return onFaults(id, [](RequestFaults& faults) { faults.clear(); });
}

bool changeFormat(DeviceId id, const kernel::StreamFormat& format) {
  return simulator().changeFormat(id, format);
}

bool stall(DeviceId id, std::uint32_t ms) {
  return onEngine(id, [&](StreamEngine& engine) { return engine.stall(ms); });
}

bool addLostMilliseconds(DeviceId id, std::uint32_t ms) {
  return onEngine(id, [&](StreamEngine& engine) { return engine.addLostMilliseconds(ms); });
}

bool requestDrop(DeviceId id, std::int32_t bytes) {
  return onEngine(id, [&](StreamEngine& engine) { return engine.requestDrop(bytes); });
}

bool clearDrop(DeviceId id) {
  return onEngine(id, [](StreamEngine& engine) { return engine.clearDrop(); });
}

bool setInterfaceVersion(DeviceId id, std::uint32_t version) {
  return onState(id, [&](DeviceState& state) { state.interfaceVersion = version; });
}

bool setDescriptorImage(DeviceId id, const kernel::DeviceDescriptorBlock& image) {
  // Overwrites the block in place, so the same storage passes on to the next plug-in, where the
  // block is rebuilt from the profile.
  return onState(id, [&](DeviceState& state) { *state.image = image; });
}

bool damageDescriptorImage(DeviceId id, std::uint8_t count) {
  return onState(id, [&](DeviceState& state) { damageCounts(*state.image, count); });
}

bool setMixerState(DeviceId id, const kernel::MixerState& mixer) {
  return onState(id, [&](DeviceState& state) { state.mixer = mixer; });
}

bool damageMixerState(DeviceId id, std::int32_t count) {
  bool hadMixer = false;
  const bool present = onState(id, [&](DeviceState& state) {
    if (!state.mixer) {
      return;
    }
    hadMixer = true;
    // The raw `count` goes into the group and sync-source counts, while channel counts get it
    // clamped to int16: 70000 becomes 32767 and -40000 becomes -32768.
    const auto channels = static_cast<std::int16_t>(std::clamp<std::int32_t>(count, INT16_MIN, INT16_MAX));
    for (kernel::MixerGroup* group : {&state.mixer->output, &state.mixer->input, &state.mixer->monitor}) {
      group->entryCount = count;
      for (kernel::MixerEntry& entry : group->entries) {
        entry.channelCount = channels;
      }
    }
    state.mixer->syncSourceCount = count;
  });
  // False when the device is unplugged or when its state holds no mixer state.
  return present && hadMixer;
}

void reset() { simulator().reset(); }

bool loadConfiguration(const std::string& path, std::vector<std::string>* problems) {
  return simulator().loadConfiguration(path, problems);
}

// Returns the start path from configuration.h, which may be empty.
std::string configurationPath() { return startConfigurationPath(); }

} // namespace devsim
