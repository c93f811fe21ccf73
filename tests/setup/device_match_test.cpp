// Hardware ids against device instance ids: they agree on the shorter length, ignoring case.
#include <setup/installed_devices.h>

#include <gtest/gtest.h>

namespace {

TEST(DeviceMatch, HardwareIdIsAPrefixOfTheInstanceId) {
  EXPECT_TRUE(setup::idsMatch("USB\\VID_1111&PID_2222\\5&1A2B3C&0&1", "USB\\VID_1111&PID_2222"));
  EXPECT_TRUE(setup::idsMatch("usb\\vid_1111&pid_2222\\5&1A2B3C&0&1", "USB\\VID_1111&PID_2222"));
  EXPECT_FALSE(setup::idsMatch("USB\\VID_1111&PID_2223\\5&1A2B3C&0&1", "USB\\VID_1111&PID_2222"));
  // The shorter of the two decides, whichever it is.
  EXPECT_TRUE(setup::idsMatch("USB\\VID_1111", "USB\\VID_1111&PID_2222"));
  EXPECT_FALSE(setup::idsMatch("USB\\VID_2222", "USB\\VID_1111&PID_2222"));
}

TEST(DeviceMatch, ClassKeyNamesAreLowerCaseHexadecimal) {
  const GUID adapter = {0xD4816B3A, 0x5F2C, 0x4E97, {0x8A, 0x3D, 0x1C, 0x6B, 0x0E, 0x5F, 0x7A, 0x92}};
  EXPECT_EQ(setup::guidKeyName(adapter), "{d4816b3a-5f2c-4e97-8a3d-1c6b0e5f7a92}");
}

} // namespace
