#pragma once

#include <cstdint>

class KxRegistryKey;
class UsbAudioDevice;

// What the device manager needs of its owner: where the devices keep their settings, the
// buffer size the converters are set up for, and the hooks it calls when its list or its
// current device changes. The driver object implements it; the manager knows no more of it.
class DeviceEvents {
public:
  // After the current device changed or was chosen again.
  virtual void deviceChanged() = 0;
  // After a device was added to the list or removed from it.
  virtual void devicesChanged() = 0;
  // After the current device changed while streaming: the stream follows the new device.
  virtual void restartStreaming() = 0;
  // Before the current device is closed: whatever streams from it lets go first.
  virtual void deviceLeaving(UsbAudioDevice* device) = 0;
  virtual const KxRegistryKey& settingsKey() const = 0;
  virtual std::int32_t bufferSize() const = 0;

protected:
  ~DeviceEvents() = default;
};
