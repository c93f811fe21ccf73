#pragma once

#include <driver/toolkit/modal_dialog.h>

#include <cstdint>

class AboutPage;
class AsioPage;
class ControlsPage;
class DriverSettings;
class KxDeviceManager;
class KxPicture;
class KxTabCtrl;
class OrinPage;
class PanelPage;
class PyxisPage;
class UsbPage;

// The driver's settings dialog: a header picture, a tab control with the pages and an OK
// button. It follows device arrival, removal and the choice of the current device while it
// is open; the pages that need a device of some kind exist only while one is attached.
class ControlPanelDialog : public KxModalDialog {
public:
  ControlPanelDialog(KxResourceStore* store, HWND owner, KxDeviceManager* deviceManager,
                     DriverSettings* driver);

  // The pages' own notifications are handled by the pages.
  void onControlEvent(std::int32_t /*code*/, KxControl* /*control*/, std::int32_t /*a*/,
                      std::int32_t /*b*/) override {}

  // The ASIO page's choices, 16 and 4 without it.
  std::int32_t resolution() const;
  std::int32_t performanceMode() const;

  void devicesChanged();
  void currentDeviceChanged();

  UsbPage* usbPage() const { return usbPage_; }
  AsioPage* asioPage() const { return asioPage_; }
  AboutPage* aboutPage() const { return aboutPage_; }
  ControlsPage* controlsPage() const { return controlsPage_; }
  OrinPage* orinPage() const { return orinPage_; }
  PyxisPage* pyxisPage() const { return pyxisPage_; }
  KxTabCtrl* tabs() const { return tabs_; }

private:
  void syncPages();
  void enablePagesForCurrentDevice();
  // Deletes an optional page no device needs any more; true when it did.
  bool removePage(PanelPage* page);
  PanelPage* pageAt(std::int32_t index) const;

  UsbPage* usbPage_ = nullptr;
  ControlsPage* controlsPage_ = nullptr;
  AsioPage* asioPage_ = nullptr;
  KxTabCtrl* tabs_ = nullptr;
  AboutPage* aboutPage_ = nullptr;
  OrinPage* orinPage_ = nullptr;
  PyxisPage* pyxisPage_ = nullptr;
  KxPicture* header_ = nullptr;
  KxDeviceManager* deviceManager_;
  DriverSettings* driver_;
};
