#pragma once

// The installed devices as the registry records them (internal; see device_provider.h).
#include <winapi/include/emu/device_provider.h>

#include <string>
#include <vector>

namespace kxemu {

struct RecordedDevice {
  std::string instanceId;
  std::vector<std::string> hardwareIds;
  GUID setupClass{};
};

struct RecordedInterface {
  GUID interfaceClass{};
  std::string devicePath;
  std::string instanceId;
};

// Every device under Enum (instance ids are three key levels deep).
std::vector<RecordedDevice> recordedDevices();
// The interfaces recorded for one class, or for every class when interfaceClass is null.
std::vector<RecordedInterface> recordedInterfaces(const GUID* interfaceClass);

} // namespace kxemu
