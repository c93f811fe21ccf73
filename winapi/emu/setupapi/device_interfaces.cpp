// Device interfaces of a set: SetupDiEnumDeviceInterfaces, SetupDiGetDeviceInterfaceDetailA.
#include <winapi/emu/internal/errors.h>
#include <winapi/emu/setupapi/device_set.h>

#include <cstddef>
#include <cstring>

using namespace kxemu;

// memberIndex counts only the interfaces that match the class and, when deviceInfo is given, that
// device's DevInst. For example, with interfaces [A of class X, B of class Y, C of class X],
// memberIndex 1 for X yields C, and memberIndex 2 fails with ERROR_NO_MORE_ITEMS.
extern "C" BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO handle, PSP_DEVINFO_DATA deviceInfo,
                                                   const GUID* interfaceClass, DWORD memberIndex,
                                                   PSP_DEVICE_INTERFACE_DATA interfaceData) {
  auto set = setOf(handle);
  if (!set) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  if (!interfaceData || interfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) || !interfaceClass) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  if (deviceInfo && deviceInfo->cbSize != sizeof(SP_DEVINFO_DATA)) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  DWORD seen = 0;
  for (std::size_t i = 0; i < set->interfaces.size(); ++i) {
    const SetInterface& entry = set->interfaces[i];
    if (!(entry.interfaceClass == *interfaceClass) ||
        (deviceInfo && set->devices[entry.device].devInst != deviceInfo->DevInst)) {
      continue;
    }
    // The post-increment compares the count of earlier matches before counting this one, so
    // memberIndex 0 takes the first match.
    if (seen++ == memberIndex) {
      interfaceData->InterfaceClassGuid = entry.interfaceClass;
      // Removal is tested first, so an interface of a removed device reports SPINT_REMOVED
      // whatever its presence; one that is neither removed nor present reports 0.
      interfaceData->Flags = set->removed(entry.device) ? SPINT_REMOVED : entry.present ? SPINT_ACTIVE : 0u;
      // Reserved holds the index in set->interfaces plus one, so it is never 0;
      // SetupDiGetDeviceInterfaceDetailA rejects 0 and subtracts one.
      interfaceData->Reserved = i + 1;
      return TRUE;
    }
  }
  return fail(ERROR_NO_MORE_ITEMS, FALSE);
}

extern "C" BOOL WINAPI SetupDiGetDeviceInterfaceDetailA(HDEVINFO handle,
                                                        PSP_DEVICE_INTERFACE_DATA interfaceData,
                                                        PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail,
                                                        DWORD detailSize, PDWORD requiredSize,
                                                        PSP_DEVINFO_DATA deviceInfo) {
  auto set = setOf(handle);
  if (!set) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  // Rejecting Reserved outside 1..size keeps the interfaces[Reserved - 1] lookup below within
  // range.
  if (!interfaceData || interfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) ||
      interfaceData->Reserved == 0 || interfaceData->Reserved > set->interfaces.size()) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  // The record's cbSize is the size of the fixed part as the compiler lays it out: 5 on
  // 32-bit targets, 8 on 64-bit (setupapi.h packs it the way Windows does).
  if (detail && detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
    return fail(ERROR_INVALID_USER_BUFFER, FALSE);
  }
  // A null detail is accepted only with a zero size, which is the size query.
  if (!detail && detailSize) {
    return fail(ERROR_INVALID_USER_BUFFER, FALSE);
  }
  if (deviceInfo && deviceInfo->cbSize != sizeof(SP_DEVINFO_DATA)) {
    return fail(ERROR_INVALID_USER_BUFFER, FALSE);
  }
  const SetInterface& entry = set->interfaces[interfaceData->Reserved - 1];
  // For example, a 20-character path needs 4 (the DevicePath offset, past the DWORD cbSize) + 20 +
  // 1 for the terminator = 25 bytes.
  const DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) +
                                          entry.devicePath.size() + 1);
  if (requiredSize) {
    *requiredSize = needed;
  }
  // The device is described before the size check, so a size query also returns it.
  if (deviceInfo) {
    describeDevice(*set, entry.device, *deviceInfo);
  }
  // A size query (null detail, zero size) always ends here, with requiredSize already set.
  if (detailSize < needed) {
    return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  std::memcpy(detail->DevicePath, entry.devicePath.c_str(), entry.devicePath.size() + 1);
  return TRUE;
}
