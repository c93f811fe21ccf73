/*
 * Keeps the simulated driver's profiles, its list of shared devices and its clock mode, with one
 * mutex guarding the two lists. Plug, presence changes, removal and reset change the list under
 * the lock. They then call into the device, the installed-device record and the broadcasts with
 * the lock released. Enumeration and open match interface classes or paths against the list. The
 * first call to instance() builds the object and plugs, without announcing them, the devices the
 * start configuration names.
 */
#include "simulator.h"

#include "builtin_profiles.h"
#include "configuration.h"
#include "installed_devices.h"
#include "notify.h"

#include <algorithm>
#include <fstream>

namespace devsim {

Simulator& Simulator::instance() {
  // A function-local static, so the lambda runs once even if threads race to the first call.
  // Configuration problems go to debugger output and never stop the simulator from being made.
  static Simulator* const simulator = [] {
    auto* made = new Simulator;
    std::vector<std::string> problems;
    made->loadConfiguration(startConfigurationPath(), &problems);
    for (const std::string& problem : problems) {
      OutputDebugStringA(("devsim: " + problem + "\n").c_str());
    }
    return made;
  }();
  return *simulator;
}

Simulator::Simulator() : profiles_(builtinProfiles()) {}

std::vector<std::string> Simulator::profileNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const Profile& profile : profiles_) {
    names.push_back(profile.name);
  }
  return names;
}

std::optional<Profile> Simulator::findProfile(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto found =
      std::find_if(profiles_.begin(), profiles_.end(), [&](const Profile& p) { return p.name == name; });
  // Returns a copy, so the caller keeps a stable profile after the lock is released, even if
  // defineProfile replaces it later.
  return found == profiles_.end() ? std::nullopt : std::optional<Profile>(*found);
}

void Simulator::defineProfile(const Profile& profile) {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(profiles_.begin(), profiles_.end(),
                                  [&](const Profile& p) { return p.name == profile.name; });
  // A known name is replaced in place and keeps its position. Devices already plugged keep the
  // profile they were made with, because plug hands each device its own copy.
  if (found == profiles_.end()) {
    profiles_.push_back(profile);
  } else {
    *found = profile;
  }
}

DeviceId Simulator::plug(const std::string& profileName, bool announced) {
  // findProfile takes the lock itself, so it runs before the lock here; std::mutex is not
  // recursive. An unknown name returns 0, which names no device because ids start at 0x100.
  std::optional<Profile> profile = findProfile(profileName);
  if (!profile) {
    return 0;
  }
  std::shared_ptr<Device> device;
  {
    std::lock_guard lock(mutex_);
    // Ids and serials both count up under the lock, so concurrent plugs never share one. With the
    // defaults, the first device gets id 0x100 and serial 1.
    device = std::make_shared<Device>(nextId_++, nextSerial_++, std::move(*profile), clock_);
    devices_.push_back(device);
  }
  // Connecting, recording and announcing run unlocked, because broadcast handlers may call back
  // into the simulator.
  device->connect();
  recordInstalled(*device);
  if (announced) {
    announce(DBT_DEVICEARRIVAL, device->id());
  }
  return device->id();
}

bool Simulator::unplug(DeviceId id) { return changePresence(id, false); }

bool Simulator::replug(DeviceId id) { return changePresence(id, true); }

bool Simulator::changePresence(DeviceId id, bool present) {
  const auto device = find(id);
  // Unplugging an absent device or replugging a present one returns false and broadcasts nothing.
  // Unplugging keeps the installed record; only reset() forgets it.
  if (!device || device->present() == present) {
    return false;
  }
  if (present) {
    device->connect();
    recordInstalled(*device);
  } else {
    device->disconnect();
  }
  announce(present ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, id);
  return true;
}

void Simulator::announce(WPARAM event, DeviceId id) {
  broadcastDeviceChange(event, id);
  broadcastDeviceChange(DBT_DEVNODES_CHANGED, 0);
}

bool Simulator::changeFormat(DeviceId id, const kernel::StreamFormat& format) {
  const auto device = find(id);
  if (!device || !device->reconnectWith(format)) {
    return false;
  }
  // Listeners see a format change as the removal and then the arrival of the same device node.
  announce(DBT_DEVICEREMOVECOMPLETE, id);
  announce(DBT_DEVICEARRIVAL, id);
  return true;
}

bool Simulator::requestRemoval(DeviceId id) {
  const auto device = find(id);
  if (!device || !device->present()) {
    return false;
  }
  // A false result means the query was refused: listeners get the failure notice and the device
  // stays plugged.
  if (!broadcastDeviceChange(DBT_DEVICEQUERYREMOVE, id)) {
    broadcastDeviceChange(DBT_DEVICEQUERYREMOVEFAILED, id);
    return false;
  }
  return unplug(id);
}

bool Simulator::remove(const std::string& instanceId) {
  std::shared_ptr<Device> device;
  {
    std::lock_guard lock(mutex_);
    // Instance ids are compared with sameName rather than ==.
    const auto found = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) {
      return sameName(d->identity().instanceId, instanceId);
    });
    if (found == devices_.end()) {
      return false;
    }
    device = *found;
    // Erased under the lock, so find() and all() miss the device at once. The local shared_ptr
    // keeps it alive for the disconnect. Its installed record is left in place.
    devices_.erase(found);
  }
  const bool wasPresent = device->present();
  device->disconnect();
  if (wasPresent) {
    announce(DBT_DEVICEREMOVECOMPLETE, device->id());
  }
  return true;
}

std::shared_ptr<Device> Simulator::find(DeviceId id) const {
  std::lock_guard lock(mutex_);
  const auto found =
      std::find_if(devices_.begin(), devices_.end(), [id](const auto& d) { return d->id() == id; });
  return found == devices_.end() ? nullptr : *found;
}

std::vector<std::shared_ptr<Device>> Simulator::all() const {
  std::lock_guard lock(mutex_);
  return devices_;
}

std::vector<InterfaceEntry> Simulator::interfaces(const GUID& interfaceClass, bool presentOnly) const {
  std::vector<InterfaceEntry> entries;
  std::lock_guard lock(mutex_);
  entries.reserve(devices_.size());
  for (const auto& device : devices_) {
    const bool present = device->present();
    const std::vector<GUID>& classes = device->profile().interfaceClasses;
    for (std::size_t i = 0; i < classes.size(); ++i) {
      // Each matching class index adds one entry, so a profile that lists a class twice yields two
      // entries for the device. With presentOnly false, absent devices are listed too.
      if (classes[i] == interfaceClass && (present || !presentOnly)) {
        entries.push_back({device->identity().interfacePaths[i], device->id(), device->profile().setupClass,
                           device->identity().instanceId, present});
      }
    }
  }
  return entries;
}

std::unique_ptr<KernelFile> Simulator::open(const std::string& path, DWORD disposition, DWORD& error) {
  // Walks a snapshot from all(), so device->open runs without the simulator lock. A path equal to
  // an interface path opens a control handle. The kernel path plus the streaming suffix opens a
  // streaming handle and wins if both match.
  for (const auto& device : all()) {
    std::optional<kernel::Handle> kind;
    for (const std::string& interfacePath : device->identity().interfacePaths) {
      if (sameName(path, interfacePath)) {
        kind = kernel::Handle::Control;
      }
    }
    if (device->speaksKernelInterface() &&
        sameName(path, device->kernelPath() + kernel::kStreamingPathSuffix)) {
      kind = kernel::Handle::Streaming;
    }
    if (!kind) {
      continue;
    }
    // The disposition is checked only once a path has matched, so an unknown path reports
    // ERROR_FILE_NOT_FOUND whatever the disposition.
    if (disposition != OPEN_EXISTING) {
      error = ERROR_INVALID_PARAMETER;
      return nullptr;
    }
    return device->open(*kind, error);
  }
  error = ERROR_FILE_NOT_FOUND;
  return nullptr;
}

bool Simulator::setClockMode(ClockMode mode) {
  const auto devices = all();
  // Refuses while any device's engine is running, so no running stream sees its clock mode change.
  if (std::any_of(devices.begin(), devices.end(), [](const auto& d) { return d->engine().running(); })) {
    return false;
  }
  clock_ = mode;
  return true;
}

void Simulator::advance(std::uint32_t ms) {
  // Engines that run under a real-time pacer ignore this, as do stopped ones.
  for (const auto& device : all()) {
    device->engine().advance(ms);
  }
}

void Simulator::oversleep(std::uint32_t ms) {
  for (const auto& device : all()) {
    device->engine().oversleep(ms);
  }
}

void Simulator::reset() {
  std::vector<std::shared_ptr<Device>> forgotten;
  {
    std::lock_guard lock(mutex_);
    // The swap leaves the list empty under the lock; disconnecting and forgetting happen outside
    // it. nextId_ and nextSerial_ are kept, so ids after a reset keep counting up.
    forgotten.swap(devices_);
    profiles_ = builtinProfiles();
  }
  for (const auto& device : forgotten) {
    device->disconnect();
    forgetInstalled(*device);
  }
  clock_ = ClockMode::RealTime;
}

bool Simulator::loadConfiguration(const std::string& path, std::vector<std::string>* problems) {
  std::ifstream file(path);
  // Returns false, leaving problems untouched and plugging nothing, when the path is empty or the
  // file cannot be opened.
  if (path.empty() || !file) {
    return false;
  }
  const Configuration configuration =
      parseConfiguration(file, [this](const std::string& name) { return findProfile(name).has_value(); });
  for (const ConfiguredDevice& configured : configuration.devices) {
    // An unknown profile makes plug return 0, and find(0) is null, so that entry is skipped.
    const auto device = find(plug(configured.profile, false));
    if (!device) {
      continue;
    }
    device->withState([&](DeviceState& state) {
      // Values the configuration leaves unset keep the device's current ones.
      state.interfaceVersion = configured.interfaceVersion.value_or(state.interfaceVersion);
      state.signal = configured.signal.value_or(state.signal);
    });
    device->withFaults([&](RequestFaults& faults) {
      for (const RequestFault& fault : configured.requestFaults) {
        faults.add(fault);
      }
      if (configured.failedOpens > 0) {
        // The next failedOpens opens fail with ERROR_ACCESS_DENIED.
        faults.failOpens(configured.failedOpens, ERROR_ACCESS_DENIED);
      }
    });
  }
  if (problems) {
    *problems = configuration.problems;
  }
  return true;
}

} // namespace devsim
