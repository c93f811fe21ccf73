#pragma once

// What the driver's fuzz targets share: the driver object made once for the process.
#include <driver/host/asio_driver.h>
#include <driver/host/driver_identity.h>

// The driver object the way a host gets it: made by the class factory, asked for IASIO and
// initialised. Kept to the end of the process; none when the factory refuses.
inline AsioDriver* startDriver() {
  HRESULT result = S_OK;
  IUnknown* inner = AsioDriver::create(nullptr, &result);
  if (inner == nullptr) {
    return nullptr;
  }
  inner->AddRef();
  void* object = nullptr;
  inner->QueryInterface(kDriverClassId, &object);
  inner->Release();
  auto* driver = static_cast<AsioDriver*>(static_cast<IASIO*>(object));
  if (driver != nullptr) {
    driver->init(nullptr);
  }
  return driver;
}
