/*
 * Builds the ASIO tab and keeps its choices in step with the driver settings and the host process.
 * The constructor lays out the controls, fills both lists and copies resolution, performance mode
 * and byte swap from DriverSettings; refresh then shows them with the latencies estimated for the
 * chosen mode. A priority choice and the dithering box take effect at once; resolution, mode and
 * byte swap stay in members for the getters. Choosing the MME mode is honoured only while
 * setMmeAllowed permits it, and then calls the USB page's chooseMmeFormat.
 */
#include <driver/host/latency_model.h>
#include <driver/panel/asio_page.h>
#include <driver/panel/control_panel_dialog.h>
#include <driver/panel/driver_settings.h>
#include <driver/panel/panel_texts.h>
#include <driver/panel/usb_page.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/static_text.h>
#include <winapi/include/winapi.h>

#include <cstdio>

namespace {

// Latency list items in the order shown, with the mode each stands for.
constexpr std::int32_t kLatencyModes[] = {1, 2, 3, 4, 6, 5};
// Parallel to kLatencyModes: item i stands for mode kLatencyModes[i], so the list order differs
// from the mode numbers.
constexpr const char* kLatencyItems[] = {"Highspeed", "Rapid", "Fast", "Normal", "Normal + MME", "Relaxed"};
// Index of mode 4 in kLatencyModes, the fallback for any mode or item not found.
constexpr std::int32_t kNormalItem = 3;
constexpr std::int32_t kNormalMode = 4;

constexpr DWORD kPriorityClasses[] = {IDLE_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                                      ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS};
constexpr const char* kPriorityItems[] = {"Low", "Below Normal", "Normal", "Above Normal", "High"};
constexpr std::int32_t kNormalPriorityItem = 2;

constexpr std::int32_t kResolutions[] = {16, 24, 32};

// Linear search in kLatencyModes: mode 6 gives item 4, mode 5 item 5, and an unknown mode such as
// 9 the normal item 3.
std::int32_t latencyItemOf(std::int32_t mode) {
  for (std::int32_t i = 0; i < 6; ++i) {
    if (kLatencyModes[i] == mode) {
      return i;
    }
  }
  return kNormalItem;
}

// Milliseconds are truncated: 512 samples at 44100 Hz gives 512000 / 44100 = 11 ms. A rate of 0
// shows 0 ms instead of dividing.
KxString latencyLine(const char* what, std::int32_t samples, std::int32_t rate) {
  char line[96];
  std::snprintf(line, sizeof line, "%s latency : %d samples / %d ms", what, static_cast<int>(samples),
                static_cast<int>(rate > 0 ? samples * 1000 / rate : 0));
  return KxString(line);
}

} // namespace

AsioPage::AsioPage(ControlPanelDialog* dialog, KxTabCtrl* tabs, DriverSettings* driver)
    : PanelPage(kTextAsioTab, tabs), driver_(driver), dialog_(dialog) {
  setText(KxString("ASIO"));
  resolutionGroup_ = new KxGroupBox(0, KxRect(10, 74, 150, 100));
  resolutionGroup_->setText(KxString("ASIO resolution"));
  addChild(resolutionGroup_);
  const std::int32_t radioTexts[] = {kTextBits16, kTextBits24, kTextBits32};
  for (std::int32_t i = 0; i < 3; ++i) {
    radios_[i] = new KxRadioButton(radioTexts[i], KxRect(14, 88 + 20 * i, 80, 20));
    resolutionGroup_->addChild(radios_[i]);
  }
  ditherBox_ = new KxCheckBox(kTextDithering, KxRect(165, 74, 110, 20));
  addChild(ditherBox_);
  swapBox_ = new KxCheckBox(0, KxRect(165, 94, 130, 20));
  swapBox_->setText(KxString("swap LSB<->MSB"));
  addChild(swapBox_);
  priorityLabel_ = new KxStaticText(0, KxRect(170, 118, 110, 18));
  priorityLabel_->setText(KxString("Application priority:"));
  addChild(priorityLabel_);
  priorityList_ = new KxListBox(KxRect(285, 114, 130, 21));
  addChild(priorityList_);
  latencyGroup_ = new KxGroupBox(kTextLatency, KxRect(10, 178, 340, 81));
  addChild(latencyGroup_);
  latencyList_ = new KxListBox(KxRect(14, 194, 132, 21));
  latencyGroup_->addChild(latencyList_);
  outputLatencyText_ = new KxStaticText(kTextOutputLatency, KxRect(14, 217, 332, 18));
  latencyGroup_->addChild(outputLatencyText_);
  inputLatencyText_ = new KxStaticText(kTextInputLatency, KxRect(14, 237, 332, 18));
  latencyGroup_->addChild(inputLatencyText_);

  for (const char* item : kPriorityItems) {
    priorityList_->addItem(KxString(item));
  }
  // Selects the item of the process's actual priority class, once the list has its items.
  syncPriority();
  for (const char* item : kLatencyItems) {
    latencyList_->addItem(KxString(item));
  }
  // Dithering is not copied: refresh reads it from DriverSettings each time.
  resolution_ = driver_->resolution();
  performanceMode_ = driver_->performanceMode();
  swapBytes_ = driver_->swapLsbMsb();
  refresh();
}

// Only adjusts the stored mode; the display changes at the next refresh.
void AsioPage::setMmeAllowed(bool allowed) {
  mmeAllowed_ = allowed;
  if (performanceMode_ == kMmePerformanceMode && !mmeAllowed_) {
    performanceMode_ = kNormalMode;
  }
}

void AsioPage::refresh() {
  for (std::int32_t i = 0; i < 3; ++i) {
    radios_[i]->setChecked(resolution_ == kResolutions[i]);
  }
  ditherBox_->setChecked(driver_->useDithering());
  swapBox_->setChecked(swapBytes_);
  // Repeats the check of setMmeAllowed, since the mode read in the constructor is not checked
  // there.
  if (performanceMode_ == kMmePerformanceMode && !mmeAllowed_) {
    performanceMode_ = kNormalMode;
  }
  latencyList_->select(latencyItemOf(performanceMode_));

  const PerformancePreset preset = performancePreset(performanceMode_);
  const auto rate = static_cast<std::int32_t>(driver_->sampleRate());
  const Latencies latencies = estimateLatencies(rate, preset.preferredBufferSize, preset.transferMs);
  outputLatencyText_->setText(latencyLine("Output", latencies.output, rate));
  inputLatencyText_->setText(latencyLine("Input", latencies.input, rate));
}

void AsioPage::syncPriority() {
  const DWORD current = GetPriorityClass(GetCurrentProcess());
  std::int32_t item = kNormalPriorityItem;
  // A class not in the table leaves the Normal item selected.
  for (std::int32_t i = 0; i < 5; ++i) {
    if (kPriorityClasses[i] == current) {
      item = i;
    }
  }
  priorityList_->select(item);
}

void AsioPage::onListSelectionChanged(KxListBox* listBox) {
  if (listBox == priorityList_) {
    const std::int32_t item = priorityList_->selectedIndex();
    if (item >= 0 && item < 5) {
      SetPriorityClass(GetCurrentProcess(), kPriorityClasses[item]);
    }
    // Reads the class back, so the list shows what the process really has even if SetPriorityClass
    // failed.
    syncPriority();
  } else if (listBox == latencyList_) {
    const std::int32_t item = latencyList_->selectedIndex();
    const std::int32_t mode = item >= 0 && item < 6 ? kLatencyModes[item] : kNormalMode;
    // Choosing MME while it is not allowed leaves performanceMode_ as it was, and refresh below
    // selects its item again, so the list reverts.
    if (mode != kMmePerformanceMode) {
      performanceMode_ = mode;
    } else if (mmeAllowed_) {
      performanceMode_ = mode;
      if (UsbPage* usb = dialog_->usbPage()) {
        usb->chooseMmeFormat();
      }
    }
    refresh();
  }
}

void AsioPage::onCheckBoxChanged(KxCheckBox* checkBox) {
  if (checkBox == ditherBox_) {
    // The driver is given the opposite of the box's present state, and the box is then set to what
    // the driver reports.
    driver_->setUseDithering(!ditherBox_->isChecked());
    ditherBox_->setChecked(driver_->useDithering());
  } else if (checkBox == swapBox_) {
    // The stored value is toggled and the box set from it, not from its own state.
    swapBytes_ = !swapBytes_;
    swapBox_->setChecked(swapBytes_);
  }
}

void AsioPage::onRadioSelected(KxRadioButton* radioButton) {
  for (std::int32_t i = 0; i < 3; ++i) {
    if (radioButton == radios_[i]) {
      resolution_ = kResolutions[i];
      refresh();
    }
  }
}
