/*
 * Tests KxDeviceManager as the driver builds it: devices are plugged into devsim, the driver is
 * initialised, and the manager's list, its current device and its answers to the device-change
 * broadcasts sent to its window are checked. Devices plugged before startDriver are found at init;
 * devices plugged or unplugged later reach the manager only through that window. A device reported
 * gone from another thread leaves the list only once the window's messages are pumped.
 */
#include <driver/device/device_manager.h>
#include <driver/device/kernel_audio_device.h>
#include <driver/device/usb_audio_device.h>

#include "simulated_devices.h"

#include <string>
#include <tests/driver/host/make_driver.h>
#include <tests/support/message_pump.h>

namespace {

class DeviceManagerTest : public kxtest::SimulatedDevices {
protected:
  void SetUp() override { SimulatedDevices::SetUp(); }
  // The driver is released before the base fixture tears the simulated devices down, so the
  // manager and its window go before the devices do.
  void TearDown() override {
    driver_.reset();
    SimulatedDevices::TearDown();
  }
  // Each call makes a new driver, replaces any earlier one and initialises it with null; the
  // returned reference is valid only as long as driver_ holds that driver.
  KxDeviceManager& startDriver() {
    driver_ = std::make_unique<kxtest::DriverPtr>(kxtest::makeDriver());
    (*driver_)->init(nullptr);
    return *(*driver_)->deviceManager();
  }
  AsioDriver& driver() { return **driver_; }

  static std::string productOf(UsbAudioDevice* device) {
    return device != nullptr ? device->productName().text() : "<none>";
  }

  std::unique_ptr<kxtest::DriverPtr> driver_;
};

TEST_F(DeviceManagerTest, TwoDevicesAtInitFirstIsCurrent) {
  const devsim::DeviceId first = plug("generic");
  plug("outputs-only");
  KxDeviceManager& manager = startDriver();
  EXPECT_EQ(manager.count(), 2);
  ASSERT_NE(manager.currentDevice(), nullptr);
  EXPECT_EQ(manager.currentDevice()->instanceId(), first);
  // findByInstance maps a devsim id to the listed device and gives null for any id that is not
  // listed.
  EXPECT_EQ(manager.findByInstance(first), manager.at(0));
  EXPECT_EQ(manager.findByInstance(12345), nullptr);
}

TEST_F(DeviceManagerTest, ArrivalAddsANewDeviceOnce) {
  KxDeviceManager& manager = startDriver();
  EXPECT_EQ(manager.count(), 0);
  plug("generic"); // broadcasts arrival and node change to the manager's window
  EXPECT_EQ(manager.count(), 1);
  EXPECT_NE(manager.currentDevice(), nullptr);
  // A hand-made arrival for a node that is already listed, sent synchronously so the count can be
  // checked straight after.
  DEV_BROADCAST_DEVNODE record{};
  record.dbcd_size = sizeof record;
  record.dbcd_devicetype = DBT_DEVTYP_DEVNODE;
  record.dbcd_devnode = manager.at(0)->instanceId();
  SendMessageA(manager.window(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(manager.count(), 1) << "a listed device is not added again";
}

TEST_F(DeviceManagerTest, UnpluggingTheCurrentDeviceMakesTheNextCurrent) {
  const devsim::DeviceId first = plug("generic");
  const devsim::DeviceId second = plug("outputs-only");
  KxDeviceManager& manager = startDriver();
  ASSERT_EQ(manager.currentDevice()->instanceId(), first);
  // Unplugging the current device makes the next listed one current; unplugging the last one
  // leaves the count at zero and no current device.
  ASSERT_TRUE(devsim::unplug(first));
  EXPECT_EQ(manager.count(), 1);
  ASSERT_NE(manager.currentDevice(), nullptr);
  EXPECT_EQ(manager.currentDevice()->instanceId(), second);
  ASSERT_TRUE(devsim::unplug(second));
  EXPECT_EQ(manager.count(), 0);
  EXPECT_EQ(manager.currentDevice(), nullptr);
}

TEST_F(DeviceManagerTest, QueryRemoveOfAnOpenDeviceIsDenied) {
  const devsim::DeviceId id = plug("generic");
  KxDeviceManager& manager = startDriver();
  // queryRemove answers false for a listed open device and true for an instance that is not
  // listed, and the window's denial makes devsim's removal request fail.
  EXPECT_FALSE(manager.queryRemove(id));
  EXPECT_TRUE(manager.queryRemove(999999)) << "no listed device has that instance";
  EXPECT_FALSE(devsim::requestRemoval(id)) << "the window answered BROADCAST_QUERY_DENY";
  EXPECT_EQ(manager.count(), 1);
}

TEST_F(DeviceManagerTest, SelectDevice) {
  plug("generic");
  const devsim::DeviceId second = plug("inputs-only");
  KxDeviceManager& manager = startDriver();
  // selectDevice takes a list index: with two devices, 2 and -1 are out of range and leave the
  // current device unchanged, while 1 selects the second.
  EXPECT_FALSE(manager.selectDevice(2));
  EXPECT_FALSE(manager.selectDevice(-1));
  EXPECT_NE(manager.currentDevice()->instanceId(), second) << "unchanged";
  EXPECT_TRUE(manager.selectDevice(1));
  EXPECT_EQ(manager.currentDevice()->instanceId(), second);
}

// The streaming thread uses only the current device: each device has its stream block before
// it becomes current (the thread never makes one), and a device that never was current has
// none. The manager lists only devices of the kernel driver's own kind.
TEST_F(DeviceManagerTest, ADeviceHasItsStreamBlockBeforeItBecomesCurrent) {
  const devsim::DeviceId first = plug("generic");
  const devsim::DeviceId second = plug("outputs-only");
  const devsim::DeviceId third = plug("inputs-only");
  KxDeviceManager& manager = startDriver();
  ASSERT_EQ(manager.count(), 3);
  // The static_cast relies on the manager listing only KernelAudioDevice objects, as the comment
  // above states.
  const auto listed = [&](devsim::DeviceId id) {
    return static_cast<KernelAudioDevice*>(manager.findByInstance(id));
  };
  EXPECT_TRUE(listed(first)->hasStreamBlock()) << "current from init";
  EXPECT_FALSE(listed(second)->hasStreamBlock());
  EXPECT_FALSE(listed(third)->hasStreamBlock());

  // Index 2 is the third device plugged, which this selection gives a block.
  ASSERT_TRUE(manager.selectDevice(2));
  EXPECT_TRUE(listed(third)->hasStreamBlock()) << "chosen in the control panel";
  // The address is kept to show that selecting the device again does not make a new block.
  const kernel::StreamBlock* block = &listed(third)->streamBlock();
  ASSERT_TRUE(manager.selectDevice(0));
  ASSERT_TRUE(manager.selectDevice(2));
  EXPECT_EQ(&listed(third)->streamBlock(), block) << "kept while the device lives";

  // Once the third and first are removed, the second is the only device left, and it gets a block
  // on becoming current.
  ASSERT_TRUE(devsim::unplug(third));
  ASSERT_TRUE(devsim::unplug(first));
  ASSERT_EQ(manager.currentDevice(), listed(second)) << "the next device after removals";
  EXPECT_TRUE(listed(second)->hasStreamBlock());
}

TEST_F(DeviceManagerTest, ADeviceThatCannotOpenIsNotListed) {
  const devsim::DeviceId id = plug("generic");
  // With opens of the device failing, initialisation leaves it out of the list.
  devsim::failOpens(id, 2);
  KxDeviceManager& manager = startDriver();
  EXPECT_EQ(manager.count(), 0);
}

TEST_F(DeviceManagerTest, GoneFromTheStreamingThreadIsRemovedOnTheWindowsThread) {
  const devsim::DeviceId id = plug("generic");
  KxDeviceManager& manager = startDriver();
  UsbAudioDevice* device = manager.currentDevice();
  ASSERT_NE(device, nullptr);
  // reportGone only queues the removal, so the count is still 1 after the thread joins and drops
  // to 0 once pumpUntil runs the window's messages.
  std::thread streaming([&] { manager.reportGone(device); });
  streaming.join();
  EXPECT_EQ(manager.count(), 1) << "nothing changes on the reporting thread";
  EXPECT_TRUE(kxtest::pumpUntil([&] { return manager.count() == 0; }));
  (void)id;
}

} // namespace
