/*
 * Builds the driver's settings dialog and keeps its optional pages matched to the attached
 * devices. The constructor sets the title with the version appended, creates the tab control with
 * the USB, ASIO and about pages, and adds the controls, Orin and Pyxis pages through syncPages.
 * syncPages creates an optional page, disabled, when some listed device needs it and deletes it
 * when none does; enablePagesForCurrentDevice then enables those the current device matches.
 * devicesChanged and currentDeviceChanged run both steps and then notify every page.
 */
#include <driver/device/device_manager.h>
#include <driver/device/usb_audio_device.h>
#include <driver/panel/about_page.h>
#include <driver/panel/asio_page.h>
#include <driver/panel/control_panel_dialog.h>
#include <driver/panel/controls_page.h>
#include <driver/panel/orin_page.h>
#include <driver/panel/panel_texts.h>
#include <driver/panel/pyxis_page.h>
#include <driver/panel/usb_page.h>
#include <driver/toolkit/button.h>
#include <driver/toolkit/picture.h>
#include <driver/toolkit/tab_ctrl.h>

namespace {

constexpr const char* kTitle = "Corvanta Control Panel";
constexpr const char* kVersion = "2.1.5.0";

// A device has a mixer when reading its mixer state succeeds; the state read is discarded.
bool hasMixer(UsbAudioDevice& device) {
  kernel::MixerState state{};
  return device.readMixerState(state);
}

// A device may pass several of these tests and then needs each of their pages.
bool isOrin(const UsbAudioDevice& device) { return device.isFamily(0) || device.isFamily(1); }

bool isPyxis(const UsbAudioDevice& device) { return device.isFamily(2); }

} // namespace

ControlPanelDialog::ControlPanelDialog(KxResourceStore* store, HWND owner, KxDeviceManager* deviceManager,
                                       DriverSettings* driver)
    : KxModalDialog(store, owner, kTextDialog, KxRect(91, 60, 424, 312)), deviceManager_(deviceManager),
      driver_(driver) {
  setText(KxString(kTitle));
  // The title is set, read back through resolvedText, and the version appended after a space.
  KxString title = resolvedText();
  title.append(" ");
  title.append(kVersion);
  setText(title);

  tabs_ = new KxTabCtrl(KxRect(2, 46, 422, 238));
  usbPage_ = new UsbPage(tabs_, deviceManager_, this);
  asioPage_ = new AsioPage(this, tabs_, driver_);
  aboutPage_ = new AboutPage(tabs_);
  // syncPages runs before the tab control is added; currentDeviceChanged at the end enables the
  // pages and notifies them.
  syncPages();
  addChild(tabs_);
  addChild(new KxButton(kTextOk, KxRect(352, 288, 70, 20), true, true));
  header_ = new KxPicture(kBitmapHeader, KxRect(1, 1, 422, 41));
  addChild(header_);
  currentDeviceChanged();
}

std::int32_t ControlPanelDialog::resolution() const {
  return asioPage_ != nullptr ? asioPage_->resolution() : 16;
}

std::int32_t ControlPanelDialog::performanceMode() const {
  return asioPage_ != nullptr ? asioPage_->performanceMode() : 4;
}

PanelPage* ControlPanelDialog::pageAt(std::int32_t index) const {
  // Every child of the tab control is one of this dialog's pages.
  return static_cast<PanelPage*>(tabs_->pane(index));
}

void ControlPanelDialog::syncPages() {
  bool controlsNeeded = false;
  bool orinNeeded = false;
  bool pyxisNeeded = false;
  for (std::int32_t i = 0; i < deviceManager_->count(); ++i) {
    UsbAudioDevice* device = deviceManager_->at(i);
    if (device == nullptr) {
      continue;
    }
    if (hasMixer(*device)) {
      controlsNeeded = true;
      // Created on the first device that needs it, and disabled until enablePagesForCurrentDevice
      // runs.
      if (controlsPage_ == nullptr) {
        controlsPage_ = new ControlsPage(tabs_, deviceManager_);
        controlsPage_->setEnabled(false);
      }
    }
    if (isOrin(*device)) {
      orinNeeded = true;
      if (orinPage_ == nullptr) {
        orinPage_ = new OrinPage(tabs_, deviceManager_);
        orinPage_->setEnabled(false);
      }
    }
    if (isPyxis(*device)) {
      pyxisNeeded = true;
      if (pyxisPage_ == nullptr) {
        pyxisPage_ = new PyxisPage(tabs_, deviceManager_);
        pyxisPage_->setEnabled(false);
      }
    }
  }
  bool removed = false;
  // removePage returns false for a page that does not exist, so removed is set only when one was
  // deleted.
  if (!controlsNeeded && removePage(controlsPage_)) {
    controlsPage_ = nullptr;
    removed = true;
  }
  if (!orinNeeded && removePage(orinPage_)) {
    orinPage_ = nullptr;
    removed = true;
  }
  if (!pyxisNeeded && removePage(pyxisPage_)) {
    pyxisPage_ = nullptr;
    removed = true;
  }
  // Repainted only when a page went, since the set of tabs changed.
  if (removed) {
    tabs_->invalidate(false);
    invalidate(false);
  }
}

bool ControlPanelDialog::removePage(PanelPage* page) {
  if (page == nullptr) {
    return false;
  }
  if (page->isEffectivelyVisible()) {
    tabs_->selectPane(0);
  }
  // The page on show was hidden above, so a page that saves on hiding has saved; the
  // focus or a capture inside it is dropped before it goes.
  page->deleteControl();
  return true;
}

void ControlPanelDialog::enablePagesForCurrentDevice() {
  UsbAudioDevice* device = deviceManager_->currentDevice();
  // Without a current device every page keeps its enabled state.
  if (device == nullptr) {
    return;
  }
  // The controls page is enabled here but never disabled by this method.
  if (controlsPage_ != nullptr && hasMixer(*device)) {
    controlsPage_->setEnabled(true);
  }
  if (orinPage_ != nullptr) {
    orinPage_->setEnabled(isOrin(*device));
  }
  if (pyxisPage_ != nullptr) {
    pyxisPage_->setEnabled(isPyxis(*device));
  }
}

void ControlPanelDialog::devicesChanged() {
  syncPages();
  enablePagesForCurrentDevice();
  for (std::int32_t i = 0; i < tabs_->paneCount(); ++i) {
    pageAt(i)->deviceArrived();
  }
  invalidate(false);
}

void ControlPanelDialog::currentDeviceChanged() {
  syncPages();
  enablePagesForCurrentDevice();
  for (std::int32_t i = 0; i < tabs_->paneCount(); ++i) {
    pageAt(i)->deviceSelected();
  }
}
