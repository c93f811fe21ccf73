// The Controls page built from an arbitrary 3540-byte mixer state: the simulated kernel
// driver reports the input's bytes as its mixer, the page of the control panel dialog is
// rebuilt on it as when its device is chosen, and every control the page made is handed to
// the page as a user's change (which writes the state back) before the page is rebuilt.
// Counts beyond the eight slots and names without their terminator must give a page of at
// most eight entries per group.
//
// The driver and the dialog, with the Controls page on show, are made once for the process:
// each input starts with the rebuild that a dialog opened on its state would run.
#include <abi/kernel.h>
#include <devsim/include/devsim.h>
#include <driver/panel/control_panel_dialog.h>
#include <driver/panel/controls_page.h>
#include <driver/resources/resource_store.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/tab_ctrl.h>
#include <winapi/include/emu/user32_control.h>

#include "driver_fuzz.h"
#include "fuzz_system.h"
#include "short_allocation_stacks.h"

#include <cstring>
#include <vector>

namespace {

devsim::DeviceId device = 0;
ControlPanelDialog* dialog = nullptr;
ControlsPage* controlsPage = nullptr;

void collect(KxControl* control, std::vector<KxControl*>& out) {
  for (std::int32_t i = 0; i < control->childCount(); ++i) {
    out.push_back(control->childAt(i));
    collect(control->childAt(i), out);
  }
}

void checkSlots(const ControlsPage& page) {
  for (const auto group : {ControlsPage::kMonitor, ControlsPage::kInput, ControlsPage::kOutput}) {
    const KxListBox* list = page.group(group).entryList;
    check(list == nullptr || list->itemCount() <= ControlsPage::kSlots);
  }
  check(page.syncList() == nullptr || page.syncList()->itemCount() <= ControlsPage::kSlots);
}

} // namespace

// Closing a device pauses; the pauses pass at once here.
extern "C" void WINAPI Sleep(DWORD) {}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  useFreshSystemRoot();
  // Nothing here looks at the dialog's pixels; filling a whole surface white for each input
  // would take most of its time.
  kxemu::setLargestSurface(16);
  devsim::reset();
  devsim::setClockMode(devsim::ClockMode::Stepped);
  device = devsim::plug("mixer");
  AsioDriver* const driver = startDriver();
  check(driver != nullptr);
  // Kept to the end of the process, as the store it draws on.
  static KxResourceStore store;
  dialog = new ControlPanelDialog(&store, KxModalDialog::kNoOwner, driver->deviceManager(), driver);
  controlsPage = dialog->controlsPage();
  check(controlsPage != nullptr);
  dialog->tabs()->selectPane(dialog->tabs()->paneCount() - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(kernel::MixerState)) {
    return 0;
  }
  kernel::MixerState state;
  std::memcpy(&state, data, sizeof state);
  devsim::setMixerState(device, state);
  controlsPage->rebuild();
  checkSlots(*controlsPage);
  std::vector<KxControl*> controls;
  collect(controlsPage, controls);
  for (KxControl* control : controls) {
    controlsPage->applyUserChange(control);
  }
  controlsPage->onTimer(1);
  controlsPage->rebuild();
  checkSlots(*controlsPage);
  return 0;
}
