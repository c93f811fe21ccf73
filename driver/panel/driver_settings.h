#pragma once

#include <cstdint>

// What the control panel's pages read and change of the driver object while the dialog is
// open. The driver implements it; the pages know no more of it.
class DriverSettings {
public:
  virtual std::int32_t resolution() const = 0;
  virtual std::int32_t performanceMode() const = 0;
  virtual bool useDithering() const = 0;
  // Writes UseDithering at once when the value changes.
  virtual void setUseDithering(bool on) = 0;
  // The SwapLSBMSB setting as stored.
  virtual bool swapLsbMsb() const = 0;
  virtual double sampleRate() const = 0;

protected:
  ~DriverSettings() = default;
};
