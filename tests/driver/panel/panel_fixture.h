#pragma once

// A fresh system with simulated devices, the message boxes shown so far forgotten, and the
// driver's settings as a test reads them back.
#include <driver/host/driver_identity.h>
#include <driver/host/registry_key.h>

#include "panel_session.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <tests/driver/device/simulated_devices.h>
#include <tests/support/window_input.h>

namespace paneltest {

class PanelTest : public kxtest::SimulatedDevices {
protected:
  void SetUp() override {
#if defined(_WIN32)
    // The driver reaches the simulated devices through devsim.dll beside the test.
    _putenv_s("KX_DEVSIM", "1");
#endif
    SimulatedDevices::SetUp();
    kxtest::forgetMessageBoxes();
  }
  void TearDown() override {
    session_.reset();
    SimulatedDevices::TearDown();
  }

  // The driver on its host thread, initialised with the devices plugged so far.
  PanelSession& start() {
    session_ = std::make_unique<PanelSession>();
    return *session_;
  }

  static std::optional<std::uint32_t> setting(const char* name) {
    std::uint32_t value = 0;
    if (!KxRegistryKey(KxString(kSettingsPath)).readDword(name, value)) {
      return std::nullopt;
    }
    return value;
  }
  static void writeSetting(const char* name, std::uint32_t value) {
    KxRegistryKey(KxString(kSettingsPath)).writeDword(name, value);
  }
  static std::size_t restartMessages() { return kxtest::shownMessageBoxes().size(); }

  std::unique_ptr<PanelSession> session_;
};

} // namespace paneltest
