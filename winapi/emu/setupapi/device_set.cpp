// SetupDiGetClassDevsA and SetupDiDestroyDeviceInfoList: a set is the provider's devices and
// interfaces merged with those the registry records (present only when the provider says so).
#include <winapi/emu/internal/codepage.h>
#include <winapi/emu/internal/errors.h>
#include <winapi/emu/setupapi/device_database.h>
#include <winapi/emu/setupapi/device_set.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace kxemu {
namespace {

// Device nodes the provider does not know (recorded ones of another process) get numbers of
// their own, stable while the process runs.
DWORD recordedDevInst(const std::string& instanceId) {
  // These are allocated and never deleted, so they stay usable even during static destruction.
  static std::mutex* mutex = new std::mutex;
  static auto* numbers = new std::map<std::string, DWORD>;
  static DWORD next = 0x40000000;
  std::lock_guard lock(*mutex);
  // The key is upper-cased so ids that differ only in case share one number; try_emplace keeps an
  // existing number, and next advances only when a new id was added.
  const auto [entry, added] = numbers->try_emplace(upperCase(instanceId), next);
  next += added ? 1 : 0;
  return entry->second;
}

// The constructor snapshots the provider's devices and, unless DIGCF_PRESENT is set, the recorded
// ones; addDevices and addInterfaces append to one set, and take hands it over.
class SetBuilder {
public:
  SetBuilder(PCSTR enumerator, DWORD flags)
      : provider_(deviceProvider()), enumerator_(enumerator ? enumerator : ""),
        presentOnly_((flags & DIGCF_PRESENT) != 0), set_(std::make_shared<DeviceInfoSet>()) {
    if (provider_) {
      providerDevices_ = provider_->devices();
    }
    // With DIGCF_PRESENT only provider devices are used; recorded_ stays empty.
    if (!presentOnly_) {
      recorded_ = recordedDevices();
    }
  }

  // Devices of one setup class, or of every class.
  void addDevices(const GUID* setupClass) {
    // Provider devices come first, then recorded ones; fromRecord turns a recorded device the
    // provider also lists into the provider's record, and nodeOf keeps only the first node per
    // instance id.
    std::vector<DeviceRecord> candidates;
    for (const DeviceRecord& device : providerDevices_) {
      if (device.present || !presentOnly_) {
        candidates.push_back(device);
      }
    }
    for (const RecordedDevice& device : recorded_) {
      candidates.push_back(fromRecord(device));
    }
    for (DeviceRecord& device : candidates) {
      if ((!setupClass || device.setupClass == *setupClass) && wanted(device.instanceId)) {
        // The candidate is moved only when nodeOf actually adds a node for it.
        nodeOf(device.instanceId, [&] { return std::move(device); });
      }
    }
  }

  // Interfaces of one interface class: the provider's, then recorded ones it did not list.
  void addInterfaces(const GUID& interfaceClass) {
    if (provider_) {
      // Provider interfaces are added first so that listedPath can skip recorded interfaces with
      // the same path.
      for (DeviceInterfaceRecord& entry : provider_->interfaces(interfaceClass, presentOnly_)) {
        if ((entry.present || !presentOnly_) && wanted(entry.instanceId)) {
          const std::size_t device = nodeOf(entry.instanceId, [&] {
            // The node prefers the provider's or the recorded device record and falls back to the
            // interface's own fields.
            return knownDevice(entry.instanceId)
                .value_or(DeviceRecord{entry.instanceId, {}, entry.setupClass, entry.devInst, entry.present});
          });
          set_->interfaces.push_back({interfaceClass, std::move(entry.devicePath), device, entry.present});
        }
      }
    }
    // Recorded interfaces are always added as not present, so a present-only set gets none of
    // them.
    if (presentOnly_) {
      return;
    }
    for (const RecordedInterface& entry : recordedInterfaces(&interfaceClass)) {
      if (!listedPath(entry.devicePath) && wanted(entry.instanceId)) {
        const std::size_t device = nodeOf(entry.instanceId, [&] {
          DeviceRecord node =
              knownDevice(entry.instanceId).value_or(DeviceRecord{entry.instanceId, {}, GUID{}, 0, false});
          // A node with DevInst 0 gets a process-stable number, so deviceOf can later find it by
          // DevInst.
          node.devInst = node.devInst ? node.devInst : recordedDevInst(entry.instanceId);
          return node;
        });
        set_->interfaces.push_back({interfaceClass, entry.devicePath, device, false});
      }
    }
  }

  std::shared_ptr<DeviceInfoSet> take() { return std::move(set_); }

private:
  // A case-insensitive id match with a provider device returns that record; otherwise the node is
  // the recorded one, not present, numbered by recordedDevInst.
  DeviceRecord fromRecord(const RecordedDevice& device) const {
    for (const DeviceRecord& known : providerDevices_) {
      if (equalsIgnoreCase(known.instanceId, device.instanceId)) {
        return known;
      }
    }
    return {device.instanceId, device.hardwareIds, device.setupClass, recordedDevInst(device.instanceId),
            false};
  }

  std::optional<DeviceRecord> knownDevice(const std::string& instanceId) const {
    for (const DeviceRecord& device : providerDevices_) {
      if (equalsIgnoreCase(device.instanceId, instanceId)) {
        return device;
      }
    }
    for (const RecordedDevice& device : recorded_) {
      if (equalsIgnoreCase(device.instanceId, instanceId)) {
        return fromRecord(device);
      }
    }
    return std::nullopt;
  }

  // The enumerator argument names an enumerator ("USB") or one device instance.
  bool wanted(const std::string& instanceId) const {
    if (enumerator_.empty()) {
      return true;
    }
    // The id must equal the argument or start with it followed by a backslash: "USB" takes
    // "usb\VID_1\2" but not "USBSTOR\X", and "USB\VID_1\2" takes only that device.
    return equalsIgnoreCase(instanceId, enumerator_) ||
           (instanceId.size() > enumerator_.size() && instanceId[enumerator_.size()] == '\\' &&
            equalsIgnoreCase(std::string_view(instanceId).substr(0, enumerator_.size()), enumerator_));
  }

  bool listedPath(const std::string& devicePath) const {
    for (const SetInterface& entry : set_->interfaces) {
      if (equalsIgnoreCase(entry.devicePath, devicePath)) {
        return true;
      }
    }
    return false;
  }

  // The set's device with the instance id; one made by makeNode is added when there is none,
  // so that a device with several interfaces is looked up and copied once.
  template <class MakeNode>
  std::size_t nodeOf(const std::string& instanceId, MakeNode makeNode) {
    // This is a linear, case-insensitive search over the nodes added so far.
    auto& devices = set_->devices;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (equalsIgnoreCase(devices[i].instanceId, instanceId)) {
        return i;
      }
    }
    devices.push_back(makeNode());
    return devices.size() - 1;
  }

  std::shared_ptr<DeviceProvider> provider_;
  std::string enumerator_;
  bool presentOnly_;
  std::vector<DeviceRecord> providerDevices_;
  std::vector<RecordedDevice> recorded_;
  std::shared_ptr<DeviceInfoSet> set_;
};

} // namespace

std::shared_ptr<DeviceInfoSet> setOf(HDEVINFO set) {
  // Returns null for an unknown handle or one of another kind.
  return lookupHandle<DeviceInfoSet>(static_cast<HANDLE>(set), ObjectKind::DevInfoSet);
}

bool DeviceInfoSet::removed(std::size_t device) const {
  // The mutex is needed because markRemoved can run while other calls read removed_.
  std::lock_guard lock(mutex_);
  return std::find(removed_.begin(), removed_.end(), device) != removed_.end();
}

void DeviceInfoSet::markRemoved(std::size_t device) {
  std::lock_guard lock(mutex_);
  removed_.push_back(device);
}

const DeviceRecord* deviceOf(const DeviceInfoSet& set, const SP_DEVINFO_DATA* data) {
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    return fail(ERROR_INVALID_PARAMETER, nullptr);
  }
  for (std::size_t i = 0; i < set.devices.size(); ++i) {
    // A removed node is skipped, so naming it ends in ERROR_NO_SUCH_DEVINST.
    if (set.devices[i].devInst == data->DevInst && !set.removed(i)) {
      return &set.devices[i];
    }
  }
  return fail(ERROR_NO_SUCH_DEVINST, nullptr);
}

void describeDevice(const DeviceInfoSet& set, std::size_t index, SP_DEVINFO_DATA& data) {
  data.ClassGuid = set.devices[index].setupClass;
  data.DevInst = set.devices[index].devInst;
  // Reserved is the node index plus one, as for interfaces.
  data.Reserved = index + 1;
}

} // namespace kxemu

using namespace kxemu;

// DIGCF_PROFILE changes nothing: the emulated system has one hardware profile.
extern "C" HDEVINFO WINAPI SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HWND, DWORD flags) {
  const bool allClasses = (flags & DIGCF_ALLCLASSES) != 0;
  // DIGCF_ALLCLASSES overrides classGuid; without it, a class is required.
  if (!classGuid && !allClasses) {
    return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  SetBuilder builder(enumerator, flags);
  // Without DIGCF_DEVICEINTERFACE, classGuid is a setup class filter.
  if (!(flags & DIGCF_DEVICEINTERFACE)) {
    builder.addDevices(allClasses ? nullptr : classGuid);
  } else if (classGuid && !allClasses) {
    builder.addInterfaces(*classGuid);
  } else {
    // Every interface class the system has recorded.
    std::vector<GUID> classes;
    // The classes come only from registry records, so provider interfaces of a class the registry
    // never recorded are not listed here.
    for (const RecordedInterface& entry : recordedInterfaces(nullptr)) {
      if (std::find(classes.begin(), classes.end(), entry.interfaceClass) == classes.end()) {
        classes.push_back(entry.interfaceClass);
      }
    }
    for (const GUID& interfaceClass : classes) {
      builder.addInterfaces(interfaceClass);
    }
  }
  // The set is owned by the handle table until SetupDiDestroyDeviceInfoList.
  return static_cast<HDEVINFO>(insertHandle(builder.take()));
}

extern "C" BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO handle) {
  if (!setOf(handle)) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  // Calls that already hold the set from setOf keep it alive through their shared_ptr.
  removeHandle(static_cast<HANDLE>(handle));
  return TRUE;
}
