// Linux only: devsim's devices in the emulated system's device database. Plugged devices are
// recorded, stay known to a process without devsim, and go with SetupDiRemoveDevice, which
// announces the removal of a present device.
#include <abi/kernel.h>
#include <abi/kernel_access.h>
#include <devsim/include/devsim.h>
#include <winapi/include/emu/device_provider.h>
#include <winapi/include/winapi.h>

#include "../winapi/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What the listening window got for each broadcast: the event, and the devnode from the record, or
// 0 when there is no record.
struct Broadcast {
  WPARAM event;
  DWORD devnode;
};
std::vector<Broadcast> broadcasts;

// Unlike the hot-plug window, this one never refuses a query and never enumerates; it records the
// broadcast and returns TRUE.
LRESULT CALLBACK listeningWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE) {
    const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVNODE*>(lParam);
    broadcasts.push_back({wParam, record ? record->dbcd_devnode : 0});
    return TRUE;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class InstalledDevices : public ::testing::Test {
protected:
  void SetUp() override {
    // Reset runs first, so each test starts with no simulated devices and, as
    // ResetForgetsTheRecordsToo shows, with no device records in the registry.
    devsim::reset();
    broadcasts.clear();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = listeningWindow;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "DevsimInstalledDevicesTest";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "DevsimInstalledDevicesTest", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(window_);
    UnregisterClassA("DevsimInstalledDevicesTest", GetModuleHandleA(nullptr));
    // Calls install before reset; RecordedDevicesStayKnownWithoutTheSimulator sets the device
    // provider to null during its body.
    devsim::install();
    devsim::reset();
  }

  static bool keyExists(const std::string& path) { return kxtest::keyExists(HKEY_LOCAL_MACHINE, path); }
  // The device's instance key under Enum, named by its instance id.
  static std::string enumKey(const devsim::DeviceInfo& device) {
    return "SYSTEM\\CurrentControlSet\\Enum\\" + device.instanceId;
  }
  // The interface key under the interface class's DeviceClasses entry: the device path with its
  // first four characters dropped and "##?#" put in front.
  static std::string interfaceKey(const devsim::DeviceInfo& device) {
    return "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{a7d2f4c8-1e36-4b5a-9c07-6f2e8b4d3c19}\\##?#" +
           device.devicePath.substr(4);
  }

  // The instance ids SetupAPI lists over all classes with these flags.
  static std::vector<std::string> listed(DWORD flags) {
    // The flags are added to DIGCF_ALLCLASSES: with DIGCF_PRESENT only present devices are listed,
    // and with 0 every recorded device is listed, present or not.
    const HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | flags);
    std::vector<std::string> ids = kxtest::deviceInstanceIds(set);
    SetupDiDestroyDeviceInfoList(set);
    return ids;
  }

  // Removes the device with this instance id through a set over all classes.
  static bool removeThroughSetupApi(const std::string& instanceId) {
    // Passing the instance id as the enumerator narrows the set to that one device, so it is the
    // element at index 0.
    const HDEVINFO set = SetupDiGetClassDevsA(nullptr, instanceId.c_str(), nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    // The && skips SetupDiRemoveDevice when enumeration fails, and the list is destroyed either
    // way.
    const bool removed = SetupDiEnumDeviceInfo(set, 0, &data) && SetupDiRemoveDevice(set, &data);
    SetupDiDestroyDeviceInfoList(set);
    return removed;
  }

  HWND window_ = nullptr;
};

TEST_F(InstalledDevices, PluggingRecordsTheDeviceAndItsInterfaces) {
  const devsim::DeviceInfo device = *devsim::device(devsim::plug("generic"));
  EXPECT_TRUE(keyExists(enumKey(device)));
  EXPECT_TRUE(keyExists(interfaceKey(device)));

  const HDEVINFO set = SetupDiGetClassDevsA(nullptr, device.instanceId.c_str(), nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
  // SetupAPI's devinst is devsim's device id, and the device sits in the media setup class.
  EXPECT_EQ(data.DevInst, device.id);
  EXPECT_TRUE(IsEqualGUID(data.ClassGuid, devsim::kMediaSetupClass));
  // Hardware ids come back as NUL-terminated strings placed one after another, so the second
  // starts one byte past the end of the first; a 12-character first id puts the second at ids +
  // 13.
  char ids[256];
  DWORD size = 0;
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &data, SPDRP_HARDWAREID, nullptr,
                                                reinterpret_cast<BYTE*>(ids), sizeof ids, &size));
  EXPECT_EQ(std::string(ids), device.hardwareIds[0]);
  EXPECT_EQ(std::string(ids + device.hardwareIds[0].size() + 1), device.hardwareIds[1]);
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(InstalledDevices, RecordedDevicesStayKnownWithoutTheSimulator) {
  const devsim::DeviceInfo here = *devsim::device(devsim::plug("generic"));
  const devsim::DeviceInfo gone = *devsim::device(devsim::plug("pyxis-1"));
  ASSERT_TRUE(devsim::unplug(gone.id));
  // With devsim loaded, the present list holds only the device still plugged, while the full list
  // holds both in plug order.
  EXPECT_EQ(listed(DIGCF_PRESENT), (std::vector<std::string>{here.instanceId}));
  EXPECT_EQ(listed(0), (std::vector<std::string>{here.instanceId, gone.instanceId}));

  // A process that has not loaded devsim sees both as installed (in the registry's order) and
  // neither as present.
  kxemu::setDeviceProvider(nullptr);
  EXPECT_TRUE(listed(DIGCF_PRESENT).empty());
  std::vector<std::string> recorded = listed(0);
  std::sort(recorded.begin(), recorded.end());
  std::vector<std::string> both{here.instanceId, gone.instanceId};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(recorded, both);
  // The interface is still found through its recorded class, but its Flags of 0 mean SPINT_ACTIVE
  // is not set.
  const HDEVINFO set =
      SetupDiGetClassDevsA(&kernel::kInterfaceClass, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PROFILE);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &kernel::kInterfaceClass, 0, &data));
  EXPECT_EQ(data.Flags, 0u);
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(InstalledDevices, RemovingAPresentDeviceAnnouncesItAndForgetsIt) {
  const devsim::DeviceInfo device = *devsim::device(devsim::plug("generic"));
  // The control handle is opened while the device is present, then the broadcasts are cleared so
  // only the removal's are counted.
  const HANDLE control = CreateFileA(device.devicePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(control, INVALID_HANDLE_VALUE);
  broadcasts.clear();

  // Removing a present device announces remove-complete for its node and then a node change;
  // devsim forgets the device and both registry keys are deleted.
  ASSERT_TRUE(removeThroughSetupApi(device.instanceId));
  ASSERT_EQ(broadcasts.size(), 2u);
  EXPECT_EQ(broadcasts[0].event, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
  EXPECT_EQ(broadcasts[0].devnode, device.id);
  EXPECT_EQ(broadcasts[1].event, static_cast<WPARAM>(DBT_DEVNODES_CHANGED));
  EXPECT_FALSE(devsim::device(device.id).has_value());
  EXPECT_TRUE(listed(0).empty());
  EXPECT_FALSE(keyExists(enumKey(device)));
  EXPECT_FALSE(keyExists(interfaceKey(device)));
  // The handle opened before the removal now fails with ERROR_DEVICE_NOT_CONNECTED, and the path
  // no longer opens at all.
  DWORD version = 0, returned = 0;
  EXPECT_FALSE(DeviceIoControl(control, kernel::kRequestInterfaceVersion, nullptr, 0, &version,
                               sizeof version, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  CloseHandle(control);
  EXPECT_EQ(CreateFileA(device.devicePath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
}

TEST_F(InstalledDevices, RemovingAnUnpluggedDeviceIsQuiet) {
  // An unplugged device has already had its removal broadcast, so SetupDiRemoveDevice sends
  // nothing, yet it still deletes the device and its records.
  const devsim::DeviceInfo device = *devsim::device(devsim::plug("family4"));
  ASSERT_TRUE(devsim::unplug(device.id));
  broadcasts.clear();
  ASSERT_TRUE(removeThroughSetupApi(device.instanceId));
  EXPECT_TRUE(broadcasts.empty());
  EXPECT_FALSE(devsim::device(device.id).has_value());
  EXPECT_FALSE(keyExists(enumKey(device)));
}

TEST_F(InstalledDevices, ResetForgetsTheRecordsToo) {
  // Reset deletes the registry records along with the devices.
  const devsim::DeviceInfo device = *devsim::device(devsim::plug("generic"));
  devsim::reset();
  EXPECT_FALSE(keyExists(enumKey(device)));
  EXPECT_FALSE(keyExists(interfaceKey(device)));
  EXPECT_TRUE(listed(0).empty());
}

} // namespace
