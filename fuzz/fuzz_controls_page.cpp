// The Controls page built from an arbitrary 3540-byte mixer state: the simulated kernel
// driver reports the input's bytes as its mixer, the control panel dialog is built on it,
// and every control the page made is handed to the page as a user's change (which writes
// the state back) before the page is rebuilt. Counts beyond the eight slots and names
// without their terminator must give a page of at most eight entries per group.
#include <abi/kernel.h>
#include <devsim/include/devsim.h>
#include <driver/host/asio_driver.h>
#include <driver/host/driver_identity.h>
#include <driver/panel/control_panel_dialog.h>
#include <driver/panel/controls_page.h>
#include <driver/resources/resource_store.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/tab_ctrl.h>
#include <winapi/include/emu/user32_control.h>

#include "fuzz_system.h"
#include "short_allocation_stacks.h"

#include <cstring>
#include <vector>

namespace {

AsioDriver* driver = nullptr;
devsim::DeviceId device = 0;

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
  HRESULT result = S_OK;
  IUnknown* inner = AsioDriver::create(nullptr, &result);
  inner->AddRef();
  void* object = nullptr;
  inner->QueryInterface(kDriverClassId, &object);
  inner->Release();
  driver = static_cast<AsioDriver*>(static_cast<IASIO*>(object));
  driver->init(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(kernel::MixerState)) {
    return 0;
  }
  kernel::MixerState state;
  std::memcpy(&state, data, sizeof state);
  devsim::setMixerState(device, state);
  KxResourceStore store;
  auto* dialog = new ControlPanelDialog(&store, KxModalDialog::kNoOwner, driver->deviceManager(), driver);
  if (ControlsPage* page = dialog->controlsPage()) {
    checkSlots(*page);
    dialog->tabs()->selectPane(dialog->tabs()->paneCount() - 1);
    std::vector<KxControl*> controls;
    collect(page, controls);
    for (KxControl* control : controls) {
      page->applyUserChange(control);
    }
    page->onTimer(1);
    page->rebuild();
    checkSlots(*page);
  }
  delete dialog;
  return 0;
}
