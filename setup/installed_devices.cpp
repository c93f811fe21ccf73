/*
 * Works on the system's device information sets. Installed devices are found by setup class and by
 * a case-blind prefix comparison of the instance id with a model's hardware id.
 * checkInstalledDevices first only marks the models it finds, asks once per run, and then removes
 * each model's devices. Interface-class removal gathers the devices behind the class's interfaces
 * and removes each once. It then deletes the class's DeviceClasses key tree, named by guidKeyName.
 */
#include <setup/inf_record.h>
#include <setup/installed_devices.h>
#include <setup/status_sink.h>
#include <setup/texts.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace setup {
namespace {

// The instance-id buffer gets one more byte for the terminator.
constexpr DWORD kMaxInstanceId = 1023;

// Only ASCII letters are folded.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct DeviceHit {
  SP_DEVINFO_DATA data;
  std::string instanceId;
};

// The first device of the set, from index 0, that matches and is not among `skip`.
std::optional<DeviceHit> findDevice(HDEVINFO set, const GUID& classGuid, const char* hardwareId,
                                    const std::vector<std::string>& skip) {
  for (DWORD index = 0;; ++index) {
    DeviceHit hit{};
    hit.data.cbSize = sizeof hit.data;
    if (!SetupDiEnumDeviceInfo(set, index, &hit.data)) {
      return std::nullopt;
    }
    if (!IsEqualGUID(hit.data.ClassGuid, classGuid)) {
      continue;
    }
    char id[kMaxInstanceId + 1] = {};
    // A device whose instance id cannot be read into the buffer is skipped, not taken as the end
    // of the set.
    if (!SetupDiGetDeviceInstanceIdA(set, &hit.data, id, sizeof id, nullptr)) {
      continue;
    }
    hit.instanceId = id;
    if (idsMatch(hit.instanceId, hardwareId) &&
        std::find(skip.begin(), skip.end(), hit.instanceId) == skip.end()) {
      return hit;
    }
  }
}

HDEVINFO allDevices() {
  return SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PROFILE);
}

// Removes every device of the model once. The walk starts again from index 0 after each
// removal, so it neither depends on whether a removed device stays in the set nor loops on one
// that cannot be removed.
bool removeModelDevices(HDEVINFO set, const GUID& classGuid, ModelEntry& model) {
  std::vector<std::string> handled;
  bool allRemoved = true;
  while (auto hit = findDevice(set, classGuid, model.hardwareId, handled)) {
    handled.push_back(hit->instanceId);
    if (SetupDiRemoveDevice(set, &hit->data)) {
      model.removed = true;
    } else {
      allRemoved = false;
    }
  }
  // True only when at least one device went and none failed; a found model whose devices all
  // failed or were no longer found reports false.
  return allRemoved && model.removed;
}

void deleteKeyTree(HKEY parent, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyA(parent, name, &key) != ERROR_SUCCESS) {
    return;
  }
  char child[MAX_PATH + 1];
  // Index 0 is always enumerated because deleting a child moves the rest down; when the same name
  // is still first after the recursive delete, the loop stops instead of repeating it.
  while (RegEnumKeyA(key, 0, child, sizeof child) == ERROR_SUCCESS) {
    const std::string before = child;
    deleteKeyTree(key, child);
    if (RegEnumKeyA(key, 0, child, sizeof child) == ERROR_SUCCESS && before == child) {
      break; // a subkey that cannot be deleted
    }
  }
  RegCloseKey(key);
  RegDeleteKeyA(parent, name);
}

// Deletes the class's key below DeviceClasses, one key level after the other; missing keys
// end it silently. The whole tree goes: on NT a key with subkeys cannot be deleted on its own.
void deleteDeviceClassKey(const GUID& classGuid) {
  // HKEY_LOCAL_MACHINE starts the walk but is not put in path, so only keys opened here are
  // closed.
  HKEY key = HKEY_LOCAL_MACHINE;
  bool opened = true;
  std::vector<HKEY> path;
  for (const char* part : {"System", "CurrentControlSet", "Control", "DeviceClasses"}) {
    HKEY next = nullptr;
    if (RegOpenKeyA(key, part, &next) != ERROR_SUCCESS) {
      opened = false;
      break;
    }
    path.push_back(next);
    key = next;
  }
  if (opened) {
    deleteKeyTree(key, guidKeyName(classGuid).c_str());
  }
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    RegCloseKey(*it);
  }
}

} // namespace

bool idsMatch(std::string_view instanceId, std::string_view hardwareId) {
  // Only the common length is compared: "USB\VID_1&PID_2" matches the instance id
  // "USB\VID_1&PID_2\5&0", and an empty hardware id matches any instance id.
  const std::size_t length = std::min(instanceId.size(), hardwareId.size());
  for (std::size_t i = 0; i < length; ++i) {
    if (upper(instanceId[i]) != upper(hardwareId[i])) {
      return false;
    }
  }
  return true;
}

bool matchDevice(HDEVINFO set, const GUID& classGuid, const char* hardwareId, bool remove) {
  auto hit = findDevice(set, classGuid, hardwareId, {});
  if (!hit) {
    return false;
  }
  return !remove || SetupDiRemoveDevice(set, &hit->data);
}

bool checkInstalledDevices(InfRecord& record, SetupDialogSink& sink, DeviceCheckState& state) {
  const HDEVINFO set = allDevices();
  if (set == INVALID_HANDLE_VALUE) {
    // Without a device list nothing can be checked, and setup goes on.
    return true;
  }
  bool anyFound = false;
  for (int i = 0; i < record.modelCount; ++i) {
    ModelEntry& model = record.models[i];
    model.found = false;
    model.removed = false;
    if (matchDevice(set, record.classId, model.hardwareId, false)) {
      model.found = true;
      anyFound = true;
    }
  }
  if (!anyFound) {
    SetupDiDestroyDeviceInfoList(set);
    return true;
  }
  // Once the user has agreed in this run, later INF files remove their devices without asking
  // again.
  if (!state.removalConfirmed && !sink.askYesNo(text::load(text::kDriversInstalled))) {
    SetupDiDestroyDeviceInfoList(set);
    return false;
  }
  state.removalConfirmed = true;
  // Set before removing, so a restart is asked for even when a removal then fails.
  state.rebootNeeded = true;
  bool allRemoved = true;
  for (int i = 0; i < record.modelCount; ++i) {
    ModelEntry& model = record.models[i];
    if (model.found && !removeModelDevices(set, record.classId, model)) {
      allRemoved = false;
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  if (!allRemoved) {
    sink.fatalError(FatalError::DriversNotRemoved, record.path);
    return false;
  }
  return true;
}

void removeInterfaceDevices(const std::optional<GUID>& classGuid, bool& removedAny, bool& allRemoved) {
  if (!classGuid) {
    return;
  }
  const HDEVINFO set =
      SetupDiGetClassDevsA(&*classGuid, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PROFILE);
  if (set != INVALID_HANDLE_VALUE) {
    // Every device once, however many interfaces of the class it exposes.
    std::vector<SP_DEVINFO_DATA> devices;
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &*classGuid, index, &interfaceData);
         ++index) {
      DWORD required = 0;
      SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, nullptr, 0, &required, nullptr);
      // The first call only reports the size and its result is ignored; a required size below the
      // structure's means no detail can be had, which counts as a device not removed.
      if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
        allRemoved = false;
        continue;
      }
      std::vector<char> buffer(required);
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
      SP_DEVINFO_DATA device{};
      device.cbSize = sizeof device;
      if (!SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, detail, required, nullptr, &device)) {
        allRemoved = false;
        continue;
      }
      // Compared by DevInst, the device node handle, since each interface yields its own
      // SP_DEVINFO_DATA.
      const bool known = std::any_of(devices.begin(), devices.end(),
                                     [&](const SP_DEVINFO_DATA& d) { return d.DevInst == device.DevInst; });
      if (!known) {
        devices.push_back(device);
      }
    }
    for (SP_DEVINFO_DATA& device : devices) {
      if (SetupDiRemoveDevice(set, &device)) {
        removedAny = true;
      } else {
        allRemoved = false;
      }
    }
    SetupDiDestroyDeviceInfoList(set);
  }
  // The key is deleted even when the device list could not be opened.
  deleteDeviceClassKey(*classGuid);
}

void rebuildDriverDatabase(bool& rebuilt) {
  const HDEVINFO set = allDevices();
  if (set == INVALID_HANDLE_VALUE) {
    return;
  }
  // The list is destroyed right after it is built; only whether the build succeeded is kept.
  if (SetupDiBuildDriverInfoList(set, nullptr, SPDIT_CLASSDRIVER)) {
    rebuilt = true;
    SetupDiDestroyDriverInfoList(set, nullptr, SPDIT_CLASSDRIVER);
  }
  SetupDiDestroyDeviceInfoList(set);
}

std::string guidKeyName(const GUID& g) {
  // The 38 characters and the terminator fit in 40 bytes.
  char name[40];
  std::snprintf(name, sizeof name, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return name;
}

} // namespace setup
