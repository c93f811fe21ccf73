#pragma once

// A device information set (internal): one snapshot of device nodes and, for interface sets,
// their interfaces. Its handle is a kernel object of its own kind (CloseHandle does not take
// it, as on Windows).
#include <winapi/emu/internal/handles.h>
#include <winapi/include/emu/device_provider.h>

#include <memory>
#include <mutex>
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

  // Fixed once the set is made.
  std::vector<DeviceRecord> devices;
  std::vector<SetInterface> interfaces;

  // A removed device keeps its element, as on Windows; calls that name it then fail with
  // ERROR_NO_SUCH_DEVINST.
  bool removed(std::size_t device) const;
  void markRemoved(std::size_t device);

private:
  mutable std::mutex mutex_;
  std::vector<std::size_t> removed_;
};

std::shared_ptr<DeviceInfoSet> setOf(HDEVINFO set);

// The device node an SP_DEVINFO_DATA names in the set (by DevInst), or null with the last
// error set: ERROR_INVALID_PARAMETER for a wrong cbSize, ERROR_NO_SUCH_DEVINST for a device the
// set does not hold or that was removed.
const DeviceRecord* deviceOf(const DeviceInfoSet& set, const SP_DEVINFO_DATA* data);
void describeDevice(const DeviceInfoSet& set, std::size_t index, SP_DEVINFO_DATA& data);

} // namespace kxemu
