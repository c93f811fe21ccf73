#pragma once

#include <cstdint>

struct StreamStatus;
class UsbAudioDevice;

// The work the streaming thread does for its owner: start the stream, then after each
// wake-up run the buffer switches the device's counters allow.
class StreamWork {
public:
  // Milliseconds to sleep between rounds while no device signals.
  virtual std::int32_t sleepPeriod() const = 0;
  virtual void prepareStream() = 0;
  virtual void runBufferSwitches(StreamStatus& status) = 0;
  // The device to wait on, none to pace by sleeping.
  virtual UsbAudioDevice* streamingDevice() const = 0;
  // The kernel driver reports the device gone; called once per device.
  virtual void deviceGone(UsbAudioDevice* device) = 0;

protected:
  ~StreamWork() = default;
};
