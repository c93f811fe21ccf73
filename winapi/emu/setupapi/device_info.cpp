// Device nodes of a set: enumeration, instance ids, registry properties, removal, and the
// driver information lists.
#include <winapi/emu/internal/errors.h>
#include <winapi/emu/internal/guid_text.h>
#include <winapi/emu/setupapi/device_set.h>

#include <cstring>

namespace kxemu {
namespace {

// The device calls' contract: a missing or small buffer fails with the size it needs.
BOOL copyOut(const std::string& data, BYTE* buffer, DWORD bufferSize, PDWORD requiredSize) {
  const auto needed = static_cast<DWORD>(data.size());
  if (requiredSize) {
    *requiredSize = needed;
  }
  if (!buffer || bufferSize < needed) {
    return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  std::memcpy(buffer, data.data(), needed);
  return TRUE;
}

// The property's registry type and bytes; false when the device has none of it.
bool property(const DeviceRecord& device, DWORD which, DWORD& type, std::string& data) {
  if (which == SPDRP_HARDWAREID && !device.hardwareIds.empty()) {
    type = REG_MULTI_SZ;
    for (const std::string& id : device.hardwareIds) {
      data += id + '\0';
    }
    data += '\0';
    return true;
  }
  if (which == SPDRP_CLASSGUID && !(device.setupClass == GUID{})) {
    type = REG_SZ;
    data = guidText(device.setupClass, true) + '\0';
    return true;
  }
  return false;
}

// The device a call names in a set; null with the last error set. `set` keeps it alive.
const DeviceRecord* deviceIn(HDEVINFO handle, const SP_DEVINFO_DATA* deviceInfo,
                             std::shared_ptr<DeviceInfoSet>& set) {
  set = setOf(handle);
  if (!set) {
    return fail(ERROR_INVALID_HANDLE, nullptr);
  }
  return deviceOf(*set, deviceInfo);
}

// The set and, when given, the device a driver list call names.
bool checkDriverListCall(HDEVINFO handle, PSP_DEVINFO_DATA deviceInfo, DWORD driverType) {
  const auto set = setOf(handle);
  if (!set) {
    return fail(ERROR_INVALID_HANDLE, false);
  }
  if (deviceInfo && !deviceOf(*set, deviceInfo)) {
    return false;
  }
  // Compatible drivers are those of one device.
  if (driverType != SPDIT_CLASSDRIVER && !(driverType == SPDIT_COMPATDRIVER && deviceInfo)) {
    return fail(ERROR_INVALID_PARAMETER, false);
  }
  return true;
}

} // namespace
} // namespace kxemu

using namespace kxemu;

extern "C" BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD memberIndex,
                                             PSP_DEVINFO_DATA deviceInfo) {
  const auto set = setOf(handle);
  if (!set) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  if (!deviceInfo) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  if (deviceInfo->cbSize != sizeof(SP_DEVINFO_DATA)) {
    return fail(ERROR_INVALID_USER_BUFFER, FALSE);
  }
  if (memberIndex >= set->devices.size()) {
    return fail(ERROR_NO_MORE_ITEMS, FALSE);
  }
  describeDevice(*set, memberIndex, *deviceInfo);
  return TRUE;
}

extern "C" BOOL WINAPI SetupDiGetDeviceInstanceIdA(HDEVINFO handle, PSP_DEVINFO_DATA deviceInfo,
                                                   PSTR instanceId, DWORD instanceIdSize,
                                                   PDWORD requiredSize) {
  std::shared_ptr<DeviceInfoSet> set;
  const DeviceRecord* device = deviceIn(handle, deviceInfo, set);
  if (!device) {
    return FALSE;
  }
  return copyOut(device->instanceId + '\0', reinterpret_cast<BYTE*>(instanceId), instanceIdSize,
                 requiredSize);
}

extern "C" BOOL WINAPI SetupDiGetDeviceRegistryPropertyA(HDEVINFO handle, PSP_DEVINFO_DATA deviceInfo,
                                                         DWORD which, PDWORD propertyType, PBYTE buffer,
                                                         DWORD bufferSize, PDWORD requiredSize) {
  std::shared_ptr<DeviceInfoSet> set;
  const DeviceRecord* device = deviceIn(handle, deviceInfo, set);
  if (!device) {
    return FALSE;
  }
  if (which >= SPDRP_MAXIMUM_PROPERTY) {
    return fail(ERROR_INVALID_REG_PROPERTY, FALSE);
  }
  DWORD type = REG_NONE;
  std::string data;
  if (!property(*device, which, type, data)) {
    return fail(ERROR_INVALID_DATA, FALSE);
  }
  if (propertyType) {
    *propertyType = type;
  }
  return copyOut(data, buffer, bufferSize, requiredSize);
}

// The device leaves the provider (a present one is announced as removed) and the device
// database. The set keeps the element: SetupDiEnumDeviceInfo still lists it, every other call
// naming it fails with ERROR_NO_SUCH_DEVINST.
extern "C" BOOL WINAPI SetupDiRemoveDevice(HDEVINFO handle, PSP_DEVINFO_DATA deviceInfo) {
  std::shared_ptr<DeviceInfoSet> set;
  const DeviceRecord* device = deviceIn(handle, deviceInfo, set);
  if (!device) {
    return FALSE;
  }
  const auto provider = deviceProvider();
  const bool removed = provider && provider->remove(device->instanceId);
  const bool forgotten = forgetInstalledDevice(device->instanceId);
  if (!removed && !forgotten) {
    return fail(ERROR_NO_SUCH_DEVINST, FALSE); // gone already, removed through another set
  }
  set->markRemoved(static_cast<std::size_t>(device - set->devices.data()));
  return TRUE;
}

extern "C" BOOL WINAPI SetupDiBuildDriverInfoList(HDEVINFO handle, PSP_DEVINFO_DATA deviceInfo,
                                                  DWORD driverType) {
  return checkDriverListCall(handle, deviceInfo, driverType) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI SetupDiDestroyDriverInfoList(HDEVINFO handle, PSP_DEVINFO_DATA deviceInfo,
                                                    DWORD driverType) {
  return checkDriverListCall(handle, deviceInfo, driverType) ? TRUE : FALSE;
}
