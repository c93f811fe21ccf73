// The device database in the registry, read and written through the emulated registry calls
// so every process of the system root shares it. Recording and forgetting a device is the
// plug-and-play manager's work, done outside the process on Windows: its keys are system work.
#include <winapi/emu/internal/codepage.h>
#include <winapi/emu/internal/guid_text.h>
#include <winapi/emu/internal/handles.h>
#include <winapi/emu/setupapi/device_database.h>

#include <optional>

namespace kxemu {
namespace {

constexpr const char* kEnumKey = "SYSTEM\\CurrentControlSet\\Enum";
constexpr const char* kDeviceClassesKey = "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses";

// An open registry key, closed with its owner.
class Key {
public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Copying is deleted, so each opened key is closed exactly once.
  ~Key() {
    if (key_) {
      RegCloseKey(key_);
    }
  }

  // open asks only for KEY_READ access. create opens an existing key or makes one with full
  // access.
  bool open(HKEY parent, const std::string& path) {
    return RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key_) == ERROR_SUCCESS;
  }
  bool create(HKEY parent, const std::string& path, bool* created = nullptr) {
    DWORD disposition = 0;
    const bool ok = RegCreateKeyExA(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                                    &disposition) == ERROR_SUCCESS;
    // created is true only for a key that did not exist, which lets callers write initial values
    // just once.
    if (created) {
      *created = ok && disposition == REG_CREATED_NEW_KEY;
    }
    return ok;
  }
  HKEY get() const { return key_; }

  std::vector<std::string> subkeys() const {
    std::vector<std::string> names;
    char name[256];
    // Listing stops at the first index whose enumeration fails.
    for (DWORD i = 0; RegEnumKeyA(key_, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
      names.emplace_back(name);
    }
    return names;
  }

  // The value's bytes if it has this type.
  std::optional<std::string> value(const char* name, DWORD wantedType) const {
    DWORD type = 0;
    DWORD size = 0;
    // The first query gets the type and size without data. A missing value or one of another type
    // yields nullopt.
    if (RegQueryValueExA(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != wantedType) {
      return std::nullopt;
    }
    std::string data(size, '\0');
    if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    // Trimmed to the size the second query reports.
    data.resize(size);
    return data;
  }
  std::optional<std::string> text(const char* name) const {
    std::optional<std::string> data = value(name, REG_SZ);
    if (data) {
      // Cut at the first NUL, which drops the stored terminator: 5 stored bytes "ACPI" plus NUL
      // give "ACPI".
      data->resize(data->find('\0') == std::string::npos ? data->size() : data->find('\0'));
    }
    return data;
  }

  void set(const char* name, DWORD type, const std::string& data) const {
    // Stores size + 1 bytes so the terminator from c_str is kept.
    RegSetValueExA(key_, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>(data.size() + 1));
  }

private:
  HKEY key_ = nullptr;
};

std::vector<std::string> splitMultiString(const std::string& data) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  // Stops at the end of the data or at an empty string: "a\0b\0\0" gives {"a", "b"}.
  while (at < data.size() && data[at] != '\0') {
    const std::size_t end = data.find('\0', at);
    parts.push_back(data.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? data.size() : end + 1;
  }
  return parts;
}

// "\\?\usb#..." is recorded under the key "##?#usb#...".
std::string interfaceKeyName(const std::string& devicePath) {
  // Names without the prefix pass through unchanged. devicePathOfKey reverses this mapping for
  // prefixed names.
  return devicePath.rfind("\\\\?\\", 0) == 0 ? "##?#" + devicePath.substr(4) : devicePath;
}

std::string devicePathOfKey(const std::string& keyName) {
  return keyName.rfind("##?#", 0) == 0 ? "\\\\?\\" + keyName.substr(4) : keyName;
}

void collectInterfaces(const std::string& classKeyName, std::vector<RecordedInterface>& out) {
  GUID interfaceClass;
  // Class keys whose names do not parse as a GUID are skipped, as are interface keys without
  // DeviceInstance text.
  Key classKey;
  if (!parseGuidText(classKeyName, interfaceClass) ||
      !classKey.open(HKEY_LOCAL_MACHINE, std::string(kDeviceClassesKey) + "\\" + classKeyName)) {
    return;
  }
  for (const std::string& name : classKey.subkeys()) {
    Key interfaceKey;
    if (!interfaceKey.open(classKey.get(), name)) {
      continue;
    }
    const std::optional<std::string> instanceId = interfaceKey.text("DeviceInstance");
    if (instanceId) {
      out.push_back({interfaceClass, devicePathOfKey(name), *instanceId});
    }
  }
}

} // namespace

// Walks Enum three levels deep, enumerator, then device, then instance, and joins the levels into
// the instance id: "USB", "VID_1" and "5" give "USB\VID_1\5". A missing HardwareID yields an empty
// list.
std::vector<RecordedDevice> recordedDevices() {
  std::vector<RecordedDevice> devices;
  Key enumKey;
  if (!enumKey.open(HKEY_LOCAL_MACHINE, kEnumKey)) {
    return devices;
  }
  for (const std::string& enumerator : enumKey.subkeys()) {
    Key enumeratorKey;
    if (!enumeratorKey.open(enumKey.get(), enumerator)) {
      continue;
    }
    for (const std::string& deviceId : enumeratorKey.subkeys()) {
      Key deviceKey;
      if (!deviceKey.open(enumeratorKey.get(), deviceId)) {
        continue;
      }
      for (const std::string& instance : deviceKey.subkeys()) {
        Key instanceKey;
        if (!instanceKey.open(deviceKey.get(), instance)) {
          continue;
        }
        RecordedDevice device;
        device.instanceId = enumerator + "\\" + deviceId + "\\" + instance;
        device.hardwareIds = splitMultiString(instanceKey.value("HardwareID", REG_MULTI_SZ).value_or(""));
        parseGuidText(instanceKey.text("ClassGUID").value_or(""), device.setupClass);
        devices.push_back(std::move(device));
      }
    }
  }
  return devices;
}

std::vector<RecordedInterface> recordedInterfaces(const GUID* interfaceClass) {
  std::vector<RecordedInterface> interfaces;
  if (interfaceClass) {
    // Uses the same guidText form that recordInstalledDevice uses for the key names, so lookups
    // match what was written.
    collectInterfaces(guidText(*interfaceClass, true), interfaces);
    return interfaces;
  }
  Key classes;
  if (classes.open(HKEY_LOCAL_MACHINE, kDeviceClassesKey)) {
    for (const std::string& name : classes.subkeys()) {
      collectInterfaces(name, interfaces);
    }
  }
  return interfaces;
}

void recordInstalledDevice(const InstalledDevice& device) {
  // Kept alive for the whole call, so every registry write below happens within its scope.
  const SystemWork plugAndPlayManager;
  Key instanceKey;
  bool created = false;
  if (!instanceKey.create(HKEY_LOCAL_MACHINE, std::string(kEnumKey) + "\\" + device.instanceId, &created)) {
    return;
  }
  // Values are written only for a new instance key. Recording a known device again keeps its
  // HardwareID and ClassGUID but still adds any new interfaces.
  if (created) {
    std::string hardwareIds;
    for (const std::string& id : device.hardwareIds) {
      hardwareIds += id + '\0';
    }
    instanceKey.set("HardwareID", REG_MULTI_SZ, hardwareIds); // one more NUL ends the list
    instanceKey.set("ClassGUID", REG_SZ, guidText(device.setupClass, true));
  }
  for (const InstalledDevice::Interface& entry : device.interfaces) {
    Key interfaceKey;
    const std::string path = std::string(kDeviceClassesKey) + "\\" + guidText(entry.interfaceClass, true) +
                             "\\" + interfaceKeyName(entry.devicePath);
    // An interface key that already exists is left as it is. A new one gets its instance and a "#"
    // subkey holding the device path as SymbolicLink.
    if (interfaceKey.create(HKEY_LOCAL_MACHINE, path, &created) && created) {
      interfaceKey.set("DeviceInstance", REG_SZ, device.instanceId);
      Key linkKey;
      if (linkKey.create(interfaceKey.get(), "#")) {
        linkKey.set("SymbolicLink", REG_SZ, entry.devicePath);
      }
    }
  }
}

bool forgetInstalledDevice(const std::string& instanceId) {
  const SystemWork plugAndPlayManager;
  bool found = false;
  // Interfaces are found by scanning every class and matching the instance id case-insensitively,
  // whereas the Enum tree below is deleted under the id exactly as given.
  for (const RecordedInterface& entry : recordedInterfaces(nullptr)) {
    if (equalsIgnoreCase(entry.instanceId, instanceId)) {
      found = true;
      RegDeleteTreeA(HKEY_LOCAL_MACHINE,
                     (std::string(kDeviceClassesKey) + "\\" + guidText(entry.interfaceClass, true) + "\\" +
                      interfaceKeyName(entry.devicePath))
                         .c_str());
    }
  }
  // Succeeds if the Enum tree was deleted or any interface matched.
  return RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(kEnumKey) + "\\" + instanceId).c_str()) ==
             ERROR_SUCCESS ||
         found;
}

} // namespace kxemu
