#pragma once

// A device information set (internal): one snapshot of device nodes and, for interface sets,
// their interfaces. Its handle is a kernel object of its own kind (CloseHandle does not take
// it, as on Windows).
#include <winapi/emu/internal/handles.h>
#include <winapi/include/emu/device_provider.h>

#include <memory>
#include <string>
#include <vector>

namespace kxemu {

struct SetInterface {
  GUID interfaceClass{};
  std::string devicePath;
  std::size_t device = 0; // index of its device node in the set
  bool present = false;
};

class DeviceInfoSet : public KernelObject {
public:
  DeviceInfoSet() : KernelObject(ObjectKind::DevInfoSet) {}

  std::vector<DeviceRecord> devices;
  std::vector<SetInterface> interfaces;
};

std::shared_ptr<DeviceInfoSet> setOf(HDEVINFO set);

// The device node an SP_DEVINFO_DATA names in the set (by DevInst), or null with the last
// error set: ERROR_INVALID_USER_BUFFER for a wrong cbSize, ERROR_NO_SUCH_DEVINST otherwise.
const DeviceRecord* deviceOf(const DeviceInfoSet& set, const SP_DEVINFO_DATA* data);
void describeDevice(const DeviceInfoSet& set, std::size_t index, SP_DEVINFO_DATA& data);

} // namespace kxemu
