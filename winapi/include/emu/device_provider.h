#pragma once

// The seam between the emulated device I/O and whatever plays the kernel driver (devsim).
//
// CreateFileA on a device path ("\\?\..." other than "\\?\X:\...", or "\\.\...") asks the
// registered provider to open it; DeviceIoControl, ReadFile, WriteFile and CloseHandle on the
// handle go to the DeviceFile it returned (CloseHandle destroys it once no call is using it).
// With no provider, device paths fail with ERROR_FILE_NOT_FOUND.
//
// The device database. Which devices are plugged in is the provider's knowledge, and lives only
// as long as its process. Which devices were ever installed is the system's: the provider
// records each device it plugs in (recordInstalledDevice), and the emulation keeps it in the
// registry as Windows does, so every process of the system root sees it, present or not:
//   HKLM\SYSTEM\CurrentControlSet\Enum\<instance id>            HardwareID (REG_MULTI_SZ),
//                                                                 ClassGUID (REG_SZ)
//   HKLM\SYSTEM\CurrentControlSet\Control\DeviceClasses\{interface class}\##?#<path after \\?\>
//                                                                 DeviceInstance (REG_SZ),
//                                                                 subkey "#": SymbolicLink (REG_SZ)
// SetupDiGetClassDevsA takes one snapshot of both: with DIGCF_PRESENT only what the provider
// reports present, otherwise the recorded devices and interfaces as well. SetupDiRemoveDevice
// asks the provider to remove the device (which announces the removal of a present one) and
// deletes its records.
//
// Calls arrive on any thread, possibly several at once; results are Windows error codes.
#include <winapi/include/emu/wintypes.h>

#include <memory>
#include <string>
#include <vector>

namespace kxemu {

// One device interface as SetupAPI reports it.
struct DeviceInterfaceRecord {
  std::string devicePath; // SP_DEVICE_INTERFACE_DETAIL_DATA_A::DevicePath, e.g. "\\?\usb#vid_..#{guid}"
  DWORD devInst = 0;      // SP_DEVINFO_DATA::DevInst, the device instance handle (not 0)
  GUID setupClass{};      // SP_DEVINFO_DATA::ClassGuid, the device's setup class
  std::string instanceId; // the device instance id, e.g. "USB\VID_1111&PID_2222\5&1A2B3C&0&1"
  bool present = true;    // false: known but not plugged in (not listed with DIGCF_PRESENT)
};

// One device node as SetupAPI reports it.
struct DeviceRecord {
  std::string instanceId;               // e.g. "USB\VID_1111&PID_2222\5&1A2B3C&0&1"
  std::vector<std::string> hardwareIds; // SPDRP_HARDWAREID, most specific first
  GUID setupClass{};                    // SP_DEVINFO_DATA::ClassGuid
  DWORD devInst = 0;                    // SP_DEVINFO_DATA::DevInst (not 0)
  bool present = true;
};

// What the system records of an installed device.
struct InstalledDevice {
  std::string instanceId;
  std::vector<std::string> hardwareIds;
  GUID setupClass{};
  struct Interface {
    GUID interfaceClass{};
    std::string devicePath; // "\\?\..."
  };
  std::vector<Interface> interfaces;
};

// An open device path: one per successful CreateFileA.
class DeviceFile {
public:
  virtual ~DeviceFile() = default;

  // DeviceIoControl: true on success with returned bytes in `returned`; false with a Windows
  // error code in `error` (the caller sets it as the thread's last error). `returned` is
  // reported to the caller on failure too (ERROR_MORE_DATA style partial results).
  virtual bool ioControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned,
                         DWORD& error) = 0;

  // ReadFile / WriteFile on the device; by default not supported.
  virtual bool read(void* buffer, DWORD size, DWORD& done, DWORD& error) {
    (void)buffer;
    (void)size;
    done = 0;
    error = ERROR_INVALID_FUNCTION;
    return false;
  }
  virtual bool write(const void* buffer, DWORD size, DWORD& done, DWORD& error) {
    (void)buffer;
    (void)size;
    done = 0;
    error = ERROR_INVALID_FUNCTION;
    return false;
  }
};

class DeviceProvider {
public:
  virtual ~DeviceProvider() = default;

  // CreateFileA(path, access, share, ..., disposition, flags): the path exactly as the caller
  // wrote it (matching should ignore case, as Windows does). Null with `error` set on failure
  // (ERROR_FILE_NOT_FOUND for an unknown path, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION...).
  virtual std::unique_ptr<DeviceFile> open(const std::string& path, DWORD access, DWORD share,
                                           DWORD disposition, DWORD flags, DWORD& error) = 0;

  // The interfaces of one interface class, in enumeration order; presentOnly for DIGCF_PRESENT.
  virtual std::vector<DeviceInterfaceRecord> interfaces(const GUID& interfaceClass, bool presentOnly) = 0;

  // The device nodes it knows, present or not; none by default.
  virtual std::vector<DeviceRecord> devices() { return {}; }

  // SetupDiRemoveDevice: the device (matched ignoring case) and its interfaces are gone; the
  // provider broadcasts DBT_DEVICEREMOVECOMPLETE when it was present. False when the provider
  // does not know it.
  virtual bool remove(const std::string& instanceId) {
    (void)instanceId;
    return false;
  }
};

// Registers the process's provider (replacing any earlier one); null unregisters. Handles
// already open keep the provider that opened them alive.
void setDeviceProvider(std::shared_ptr<DeviceProvider> provider);
std::shared_ptr<DeviceProvider> deviceProvider();

// Records an installed device and its interfaces in the registry; keys that exist are kept.
void recordInstalledDevice(const InstalledDevice& device);
// Deletes a device's records: its Enum key and the keys of its interfaces. False when it had none.
bool forgetInstalledDevice(const std::string& instanceId);

// True for the paths that CreateFileA routes to the provider.
bool isDevicePath(const char* path);

} // namespace kxemu
