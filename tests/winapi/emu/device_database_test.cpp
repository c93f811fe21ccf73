// The device database: device information sets from the provider's devices and the registry's
// records, instance ids and properties, removal, and the driver information lists.
#include <winapi/include/emu/device_provider.h>
#include <winapi/include/emu/kxemu.h>

#include "../test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The interface class the provider and the recorded devices publish interfaces under; its
// lowercase braced text is the last part of every device path here and of kInterfaceClassKey.
const GUID kInterfaceClass = {0xA7D2F4C8, 0x1E36, 0x4B5A, {0x9C, 0x07, 0x6F, 0x2E, 0x8B, 0x4D, 0x3C, 0x19}};
const GUID kMediaClass = {0x4D36E96C, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
const GUID kHidClass = {0x745A17A0, 0x74D3, 0x11D0, {0xB6, 0xFE, 0x00, 0xA0, 0xC9, 0x0F, 0x57, 0xDA}};

// kPresentId is the provider's plugged-in node (number 0x1001), kAbsentId the provider's node that
// is not present (0x1002), and kOtherProcessId a device with no provider node that exists only as
// the record SetUp writes.
const char* const kPresentId = "USB\\VID_1111&PID_2222\\5&1A2B3C&0&1";
const char* const kAbsentId = "HID\\VID_1111&PID_3333\\7&2B&0&0";
const char* const kOtherProcessId = "USB\\VID_1111&PID_4444\\DEVSIM0009";
// The lowercase form of kOtherProcessId with '#' for each backslash, after the "\\?\" prefix and
// followed by the interface class.
const char* const kOtherProcessPath =
    "\\\\?\\usb#vid_1111&pid_4444#devsim0009#{a7d2f4c8-1e36-4b5a-9c07-6f2e8b4d3c19}";
// Both keys are under HKEY_LOCAL_MACHINE; the second is the one TearDown deletes.
const char* const kDeviceClassesKey = "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses";
const char* const kInterfaceClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{a7d2f4c8-1e36-4b5a-9c07-6f2e8b4d3c19}";

// A provider that knows two devices, one plugged in, and records which it was asked to remove.
class NodeProvider : public kxemu::DeviceProvider {
public:
  // Opening always fails with ERROR_FILE_NOT_FOUND, since no test here opens a device.
  std::unique_ptr<kxemu::DeviceFile> open(const std::string&, DWORD, DWORD, DWORD, DWORD,
                                          DWORD& error) override {
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  // Gives the one interface only for kInterfaceClass and only while kPresentId is still a node, so
  // removing that node also hides its interface; the second argument is ignored.
  std::vector<kxemu::DeviceInterfaceRecord> interfaces(const GUID& interfaceClass, bool) override {
    if (!(interfaceClass == kInterfaceClass) || !knows(kPresentId)) {
      return {};
    }
    return {{"\\\\?\\usb#vid_1111&pid_2222#5&1a2b3c&0&1#{a7d2f4c8-1e36-4b5a-9c07-6f2e8b4d3c19}", 0x1001,
             kMediaClass, kPresentId, true}};
  }
  // Returns a copy, so a set sees the nodes as they were when it was built.
  std::vector<kxemu::DeviceRecord> devices() override { return nodes; }
  // Every request is logged in `removed`, known or not, and ids match without regard to case; true
  // only when a node was erased. Removing kOtherProcessId logs it and returns false.
  bool remove(const std::string& instanceId) override {
    removed.push_back(instanceId);
    const auto gone = std::remove_if(nodes.begin(), nodes.end(), [&](const kxemu::DeviceRecord& node) {
      return kxtest::lower(node.instanceId) == kxtest::lower(instanceId);
    });
    const bool known = gone != nodes.end();
    nodes.erase(gone, nodes.end());
    return known;
  }
  // Unlike remove, this compares ids exactly, case included.
  bool knows(const std::string& instanceId) const {
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const auto& node) { return node.instanceId == instanceId; });
  }

  // Order matters: index 0 of an all-classes set must be kPresentId with device node 0x1001, and
  // the last field is what DIGCF_PRESENT filters on.
  std::vector<kxemu::DeviceRecord> nodes = {
      {kPresentId, {"USB\\VID_1111&PID_2222&REV_0100", "USB\\VID_1111&PID_2222"}, kMediaClass, 0x1001, true},
      {kAbsentId, {"HID\\VID_1111&PID_3333"}, kHidClass, 0x1002, false}};
  // Instance ids in the order remove was called, duplicates kept.
  std::vector<std::string> removed;
};

class DeviceDatabase : public ::testing::Test {
protected:
  // The provider is installed first because the first record takes its device path from the
  // provider's interfaces, which are empty for a node it does not know.
  void SetUp() override {
    provider_ = std::make_shared<NodeProvider>();
    kxemu::setDeviceProvider(provider_);
    // The present device as its provider recorded it, and a device another process recorded.
    kxemu::recordInstalledDevice(
        {kPresentId,
         provider_->nodes[0].hardwareIds,
         kMediaClass,
         {{kInterfaceClass, provider_->interfaces(kInterfaceClass, false)[0].devicePath}}});
    // A record with no provider node behind it, so sets can find it only through the registry.
    kxemu::recordInstalledDevice(
        {kOtherProcessId, {"USB\\VID_1111&PID_4444"}, kMediaClass, {{kInterfaceClass, kOtherProcessPath}}});
  }
  // Forgets kAbsentId too, which the handle test records, and deletes the interface-class key,
  // which the removal test shows outlives the devices under it.
  void TearDown() override {
    kxemu::setDeviceProvider(nullptr);
    for (const char* id : {kPresentId, kAbsentId, kOtherProcessId}) {
      kxemu::forgetInstalledDevice(id);
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kInterfaceClassKey);
  }

  // Builds a set, returns its instance ids in set order and destroys it; a failed EXPECT_NE does
  // not stop the helper.
  static std::vector<std::string> listed(const GUID* setupClass, PCSTR enumerator, DWORD flags) {
    const HDEVINFO set = SetupDiGetClassDevsA(setupClass, enumerator, nullptr, flags);
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    std::vector<std::string> ids = kxtest::deviceInstanceIds(set);
    SetupDiDestroyDeviceInfoList(set);
    return ids;
  }
  static bool keyExists(const std::string& path) { return kxtest::keyExists(HKEY_LOCAL_MACHINE, path); }
  // Returns the value as text, or an empty string when the key or value is missing, because the
  // zeroed buffer is returned as it stands; values are read into 512 bytes at most.
  static std::string text(const std::string& path, const char* value) {
    HKEY key;
    char data[512] = {};
    DWORD size = sizeof data;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegQueryValueExA(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
      RegCloseKey(key);
    }
    return data;
  }

  // Shared with the emulator so the tests can inspect `nodes` and `removed` after calls through
  // the SetupDi functions.
  std::shared_ptr<NodeProvider> provider_;
};

TEST_F(DeviceDatabase, RecordsFollowTheWindowsLayout) {
  // Each record is a key under Enum named by the instance id, backslashes making subkeys.
  const std::string instance = std::string("SYSTEM\\CurrentControlSet\\Enum\\") + kOtherProcessId;
  EXPECT_EQ(text(instance, "ClassGUID"), "{4d36e96c-e325-11ce-bfc1-08002be10318}");
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, instance.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // 64 bytes hold the 23-byte multi-string checked below.
  char ids[64];
  DWORD size = sizeof ids, type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "HardwareID", nullptr, &type, reinterpret_cast<BYTE*>(ids), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  // The 21 characters of the one hardware id, its terminator and the list's closing terminator
  // make the 23 bytes.
  EXPECT_EQ(std::string(ids, size), std::string("USB\\VID_1111&PID_4444\0\0", 23));

  // The link key's name is the device path with its "\\?\" prefix written as "##?#"; its "#"
  // subkey holds the path itself as SymbolicLink.
  const std::string link = std::string(kInterfaceClassKey) +
                           "\\##?#usb#vid_1111&pid_4444#devsim0009#{a7d2f4c8-1e36-4b5a-9c07-6f2e8b4d3c19}";
  EXPECT_EQ(text(link, "DeviceInstance"), kOtherProcessId);
  EXPECT_EQ(text(link + "\\#", "SymbolicLink"), kOtherProcessPath);

  // Recording again keeps what is there.
  kxemu::recordInstalledDevice({kOtherProcessId, {"OTHER"}, kHidClass, {}});
  EXPECT_EQ(text(instance, "ClassGUID"), "{4d36e96c-e325-11ce-bfc1-08002be10318}");
}

// A device plugged in on another thread is recorded by the system, not by the process: the
// keys that takes never show among the process's handles, which leak checks count meanwhile.
TEST_F(DeviceDatabase, RecordingADeviceOpensNoHandleOfTheProcess) {
  // The baseline the peak below must never exceed.
  const std::size_t handles = kxemu::openHandleCount();
  const std::string path = "\\\\?\\hid#vid_1111&pid_3333#7&2b&0&0#{a7d2f4c8-1e36-4b5a-9c07-6f2e8b4d3c19}";
  std::atomic<bool> done{false};
  // Records and forgets kAbsentId 100 times while the main thread samples the handle count; `done`
  // is atomic so the polling loop sees the end.
  std::thread plugging([&done, &path] {
    for (int i = 0; i < 100; ++i) {
      kxemu::recordInstalledDevice(
          {kAbsentId, {"HID\\VID_1111&PID_3333"}, kHidClass, {{kInterfaceClass, path}}});
      kxemu::forgetInstalledDevice(kAbsentId);
    }
    done = true;
  });
  // Keeps the highest count seen during the loop.
  std::size_t most = handles;
  while (!done) {
    most = std::max(most, kxemu::openHandleCount());
  }
  plugging.join();
  // A key handle counted as the process's at any sampled moment would raise the peak above the
  // baseline.
  EXPECT_EQ(most, handles);
  EXPECT_EQ(kxemu::openHandleKinds(), "");
}

TEST_F(DeviceDatabase, SetsOfAllClassesHoldProviderAndRecordedDevices) {
  // Provider nodes come first in provider order, then recorded-only devices; kPresentId is both a
  // node and a record yet listed once.
  EXPECT_EQ(listed(nullptr, nullptr, DIGCF_ALLCLASSES),
            (std::vector<std::string>{kPresentId, kAbsentId, kOtherProcessId}));
  // Only nodes flagged present pass; a device known only from its record counts as not present.
  EXPECT_EQ(listed(nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT),
            (std::vector<std::string>{kPresentId}));
  // With a class given and no DIGCF_ALLCLASSES, only devices of that class are listed, from both
  // sources.
  EXPECT_EQ(listed(&kMediaClass, nullptr, 0), (std::vector<std::string>{kPresentId, kOtherProcessId}));
  // DIGCF_PROFILE narrows nothing here.
  EXPECT_EQ(listed(&kHidClass, nullptr, DIGCF_PROFILE), (std::vector<std::string>{kAbsentId}));
  // An enumerator matches the first part of an instance id without regard to case, so "hid" finds
  // kAbsentId.
  EXPECT_EQ(listed(nullptr, "hid", DIGCF_ALLCLASSES), (std::vector<std::string>{kAbsentId}));
  // A whole instance id as enumerator selects just that device.
  EXPECT_EQ(listed(nullptr, kOtherProcessId, DIGCF_ALLCLASSES), (std::vector<std::string>{kOtherProcessId}));
  EXPECT_TRUE(listed(nullptr, "USB\\VID_1111", DIGCF_ALLCLASSES).empty()); // not a whole enumerator

  // Devices the provider knows carry its device node; recorded ones get numbers of their own.
  const HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  // cbSize must be set; the next test shows a wrong size is refused.
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_EQ(data.DevInst, 0x1001u);
  EXPECT_TRUE(IsEqualGUID(data.ClassGuid, kMediaClass));
  // Index 2 is kOtherProcessId by the order checked above; its number is given by the emulator and
  // must differ from zero and from the provider's nodes.
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 2, &data));
  const DWORD recorded = data.DevInst;
  EXPECT_NE(recorded, 0u);
  EXPECT_NE(recorded, 0x1001u);
  EXPECT_NE(recorded, 0x1002u);
  SetupDiDestroyDeviceInfoList(set);
  // A second set finds the same number, so a recorded device keeps its number from set to set.
  const HDEVINFO again = SetupDiGetClassDevsA(nullptr, kOtherProcessId, nullptr, DIGCF_ALLCLASSES);
  ASSERT_TRUE(SetupDiEnumDeviceInfo(again, 0, &data));
  EXPECT_EQ(data.DevInst, recorded);
  SetupDiDestroyDeviceInfoList(again);
}

TEST_F(DeviceDatabase, EnumerationChecksItsArguments) {
  const HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA data{};
  // One byte short is enough to fail with ERROR_INVALID_USER_BUFFER.
  data.cbSize = sizeof data - 1;
  SetLastError(0);
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
  data.cbSize = sizeof data;
  // Index 3 is one past the three devices.
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 3, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_FALSE(SetupDiEnumDeviceInfo(nullptr, 0, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // No class and no DIGCF_ALLCLASSES leaves nothing to enumerate, so the call is refused.
  EXPECT_EQ(SetupDiGetClassDevsA(nullptr, nullptr, nullptr, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(DeviceDatabase, InstanceIdsAndPropertiesGiveTheSizeTheyNeed) {
  const HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));

  // The needed size counts the terminator: 34 characters plus one gives 35.
  const DWORD idSize = static_cast<DWORD>(std::string(kPresentId).size() + 1);
  char buffer[256];
  DWORD required = 0;
  SetLastError(0);
  // Asking with no buffer reports the size in `required`.
  EXPECT_FALSE(SetupDiGetDeviceInstanceIdA(set, &data, nullptr, 0, &required));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(required, idSize);
  // A buffer one byte short fails as well.
  EXPECT_FALSE(SetupDiGetDeviceInstanceIdA(set, &data, buffer, idSize - 1, &required));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // An exact buffer succeeds, and `required` may be null.
  ASSERT_TRUE(SetupDiGetDeviceInstanceIdA(set, &data, buffer, idSize, nullptr));
  EXPECT_STREQ(buffer, kPresentId);

  // Two hardware ids of 30 and 21 characters, each with its terminator, plus the list terminator:
  // 30 + 1 + 21 + 1 + 1 = 54 bytes.
  const std::string ids("USB\\VID_1111&PID_2222&REV_0100\0USB\\VID_1111&PID_2222\0\0", 54);
  DWORD type = 0;
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &data, SPDRP_HARDWAREID, &type, nullptr, 0, &required));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(required, ids.size());
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &data, SPDRP_HARDWAREID, &type,
                                                reinterpret_cast<BYTE*>(buffer), sizeof buffer, &required));
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  // On success `required` is the byte count written, so the compare covers both terminators.
  EXPECT_EQ(std::string(buffer, required), ids);
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &data, SPDRP_CLASSGUID, &type,
                                                reinterpret_cast<BYTE*>(buffer), sizeof buffer, &required));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(buffer, "{4d36e96c-e325-11ce-bfc1-08002be10318}");
  // The device has no value for this property, which gives ERROR_INVALID_DATA rather than an empty
  // string.
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &data, SPDRP_CLASS, &type,
                                                 reinterpret_cast<BYTE*>(buffer), sizeof buffer, &required));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  // SPDRP_MAXIMUM_PROPERTY is itself past the valid properties.
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &data, SPDRP_MAXIMUM_PROPERTY, &type,
                                                 reinterpret_cast<BYTE*>(buffer), sizeof buffer, &required));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_REG_PROPERTY));

  // The element is checked by its cbSize and then looked up by DevInst: a zero size fails first,
  // and a number the set does not hold gives ERROR_NO_SUCH_DEVINST.
  SP_DEVINFO_DATA wrong = data;
  wrong.cbSize = 0;
  EXPECT_FALSE(SetupDiGetDeviceInstanceIdA(set, &wrong, buffer, sizeof buffer, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  wrong = data;
  wrong.DevInst = 0x7777;
  EXPECT_FALSE(SetupDiGetDeviceInstanceIdA(set, &wrong, buffer, sizeof buffer, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(DeviceDatabase, InterfaceSetsHoldRecordedInterfacesToo) {
  // Only the provider's live interface is present.
  const HDEVINFO present =
      SetupDiGetClassDevsA(&kInterfaceClass, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
  EXPECT_EQ(kxtest::deviceInstanceIds(present), (std::vector<std::string>{kPresentId}));
  SetupDiDestroyDeviceInfoList(present);

  // Without DIGCF_PRESENT the recorded interface of kOtherProcessId joins it, after the provider's
  // one.
  const HDEVINFO set = SetupDiGetClassDevsA(&kInterfaceClass, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
  EXPECT_EQ(kxtest::deviceInstanceIds(set), (std::vector<std::string>{kPresentId, kOtherProcessId}));
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &kInterfaceClass, 1, &data));
  EXPECT_EQ(data.Flags, 0u); // not plugged in here
  // Index 2 is past the two interfaces.
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &kInterfaceClass, 2, &data));
  SetupDiDestroyDeviceInfoList(set);

  // With DIGCF_ALLCLASSES no class is needed, and the same two interfaces are found.
  const HDEVINFO all =
      SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_ALLCLASSES);
  EXPECT_EQ(kxtest::deviceInstanceIds(all), (std::vector<std::string>{kPresentId, kOtherProcessId}));
  SetupDiDestroyDeviceInfoList(all);
}

// What the setup program does with the devices of an interface class: each device found through
// an interface is removed, then the class's own key.
TEST_F(DeviceDatabase, RemovingDevicesOfAnInterfaceClassLeavesItsKeyEmpty) {
  const HDEVINFO set = SetupDiGetClassDevsA(&kInterfaceClass, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  // Index i stays valid after a removal because the removed element keeps its place in the set, as
  // the re-read below shows.
  for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &kInterfaceClass, i, &data); ++i) {
    char storage[512];
    // cbSize is the fixed size of the detail structure, not the buffer's size; the path follows it
    // in `storage`.
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(storage);
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // Also fills `device` with the element owning the interface, which the removal needs.
    ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, sizeof storage, nullptr, &device));
    EXPECT_TRUE(SetupDiRemoveDevice(set, &device)) << detail->DevicePath;
    // The same index still yields the interface, now flagged as removed.
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &kInterfaceClass, i, &data));
    EXPECT_EQ(data.Flags, static_cast<DWORD>(SPINT_REMOVED));
  }
  SetupDiDestroyDeviceInfoList(set);

  // The provider was asked for both; it knew only its own device.
  EXPECT_EQ(provider_->removed, (std::vector<std::string>{kPresentId, kOtherProcessId}));
  // SetupDiRemoveDevice succeeded for kOtherProcessId although the provider returned false for it,
  // since its record alone is enough to remove.
  EXPECT_FALSE(provider_->knows(kPresentId));
  // Both Enum keys go with their devices.
  EXPECT_FALSE(keyExists(std::string("SYSTEM\\CurrentControlSet\\Enum\\") + kPresentId));
  EXPECT_FALSE(keyExists(std::string("SYSTEM\\CurrentControlSet\\Enum\\") + kOtherProcessId));
  // kAbsentId has no interface here, so the loop never touched it.
  EXPECT_EQ(listed(nullptr, nullptr, DIGCF_ALLCLASSES), (std::vector<std::string>{kAbsentId}));
  // The class key itself is left, and deleting it through its parent succeeds as the last step of
  // the setup program.
  ASSERT_TRUE(keyExists(kInterfaceClassKey));
  HKEY classes;
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, kDeviceClassesKey, &classes), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(classes, "{a7d2f4c8-1e36-4b5a-9c07-6f2e8b4d3c19}"), ERROR_SUCCESS);
  RegCloseKey(classes);
}

// As on Windows the removed element stays in its set, and whatever names it fails.
TEST_F(DeviceDatabase, ARemovedDeviceKeepsItsElementOnly) {
  // The USB enumerator gives kPresentId at index 0 and the recorded kOtherProcessId at index 1.
  const HDEVINFO set = SetupDiGetClassDevsA(nullptr, "USB", nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 1, &data));
  // Saved to show the element is unchanged after removal.
  const DWORD removed = data.DevInst;
  EXPECT_TRUE(SetupDiRemoveDevice(set, &data));

  SP_DEVINFO_DATA again{};
  again.cbSize = sizeof again;
  // The element still enumerates with its number and class.
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 1, &again));
  EXPECT_EQ(again.DevInst, removed);
  EXPECT_TRUE(IsEqualGUID(again.ClassGuid, kMediaClass));
  char id[256];
  SetLastError(0);
  // Yet every call naming it fails with ERROR_NO_SUCH_DEVINST, removal included.
  EXPECT_FALSE(SetupDiGetDeviceInstanceIdA(set, &again, id, sizeof id, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &again, SPDRP_HARDWAREID, nullptr,
                                                 reinterpret_cast<BYTE*>(id), sizeof id, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  EXPECT_FALSE(SetupDiRemoveDevice(set, &again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &again)); // the others are untouched
  EXPECT_TRUE(SetupDiGetDeviceInstanceIdA(set, &again, id, sizeof id, nullptr));
  SetupDiDestroyDeviceInfoList(set);

  // Another set made before the removal finds the device gone.
  const HDEVINFO fresh = SetupDiGetClassDevsA(nullptr, "USB", nullptr, DIGCF_ALLCLASSES);
  // A set built now lists only kPresentId.
  EXPECT_EQ(kxtest::deviceInstanceIds(fresh), (std::vector<std::string>{kPresentId}));
  SetupDiDestroyDeviceInfoList(fresh);
}

TEST_F(DeviceDatabase, RemovalThroughAnOlderSetOfADeviceGoneFails) {
  // Two sets hold elements for the same device; removing through the newer one leaves the older
  // element naming a device that is gone.
  const HDEVINFO older = SetupDiGetClassDevsA(nullptr, kOtherProcessId, nullptr, DIGCF_ALLCLASSES);
  const HDEVINFO newer = SetupDiGetClassDevsA(nullptr, kOtherProcessId, nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(newer, 0, &data));
  EXPECT_TRUE(SetupDiRemoveDevice(newer, &data));
  ASSERT_TRUE(SetupDiEnumDeviceInfo(older, 0, &data));
  SetLastError(0);
  EXPECT_FALSE(SetupDiRemoveDevice(older, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  SetupDiDestroyDeviceInfoList(older);
  SetupDiDestroyDeviceInfoList(newer);
}

TEST_F(DeviceDatabase, DriverListsAreBuiltForAClassOrADevice) {
  const HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  // A class driver list needs no device element.
  EXPECT_TRUE(SetupDiBuildDriverInfoList(set, nullptr, SPDIT_CLASSDRIVER));
  EXPECT_TRUE(SetupDiDestroyDriverInfoList(set, nullptr, SPDIT_CLASSDRIVER));
  SetLastError(0);
  EXPECT_FALSE(SetupDiBuildDriverInfoList(set, nullptr, SPDIT_COMPATDRIVER)); // needs a device
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_TRUE(SetupDiBuildDriverInfoList(set, &data, SPDIT_COMPATDRIVER));
  EXPECT_TRUE(SetupDiDestroyDriverInfoList(set, &data, SPDIT_COMPATDRIVER));
  // 7 is not a driver type.
  EXPECT_FALSE(SetupDiBuildDriverInfoList(set, nullptr, 7));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetupDiDestroyDeviceInfoList(set);
  // The handle was destroyed just above, so it counts as invalid.
  EXPECT_FALSE(SetupDiBuildDriverInfoList(set, nullptr, SPDIT_CLASSDRIVER));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
