/*
 * Builds the USB tab of the control panel and keeps its choice of device, configuration, sample
 * rate, sample width and per-direction channel counts within what the current device's descriptors
 * offer. refreshAvailability is the hub: it clears the controls, rebuilds the configuration list,
 * has findAvailability probe every rate, width and channel count into outputTable_ and
 * inputTable_, fills unset parts of the choice from the device's reported format, and lets
 * completeChoice step rejected values to offered ones. refreshChannelLists then rebuilds both
 * channel lists from the tables and locks the box of a direction that is the only one offered or
 * the only one on. The event handlers change one part of the choice and then rerun one of these
 * two, so the tables are always rebuilt before the available lookups read them.
 */
#include <driver/device/device_manager.h>
#include <driver/device/format_search.h>
#include <driver/device/usb_audio_device.h>
#include <driver/host/latency_model.h>
#include <driver/panel/asio_page.h>
#include <driver/panel/control_panel_dialog.h>
#include <driver/panel/panel_texts.h>
#include <driver/panel/usb_page.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/static_text.h>

#include <algorithm>
#include <cstdio>

namespace {

// Shown line by line in noteLines_, and only when the dialog's resolution differs from the chosen
// width.
constexpr const char* kNoteTexts[UsbPage::kNoteLines] = {
    "Note: The Application uses a ", "different resolution than",   "the ASIO driver.", "",
    "See folder \"ASIO\" for",       "Application used resolution."};
// Channel counts probed run from 1 to 8, the size of the tables' last index.
constexpr std::int32_t kMaxChannels = 8;
// Bounds the correction of a choice that finds no enabled button at all.
constexpr std::int32_t kMaxCorrectionPasses = 1000;

// Maps a rate to its row in the tables and buttons; a rate not in kRates falls back to index 1, so
// available() still reads a valid row for an unset rate of 0.
std::int32_t rateIndex(std::int32_t rate) {
  for (std::int32_t i = 0; i < kRateCount; ++i) {
    if (kRates[i] == rate) {
      return i;
    }
  }
  return 1;
}

// Same as rateIndex for widths, with a fallback of index 0.
std::int32_t widthIndex(std::int32_t bits) {
  for (std::int32_t i = 0; i < kWidthCount; ++i) {
    if (kWidths[i] == bits) {
      return i;
    }
  }
  return 0;
}

// Lets completeChoice leave an unlisted rate alone instead of checking the fallback button.
bool isListedRate(std::int32_t rate) {
  for (const std::int32_t r : kRates) {
    if (r == rate) {
      return true;
    }
  }
  return false;
}

bool isListedWidth(std::int32_t bits) {
  for (const std::int32_t w : kWidths) {
    if (w == bits) {
      return true;
    }
  }
  return false;
}

// The rate tried when the chosen one is not offered.
std::int32_t nextRate(std::int32_t rate) {
  // Steps 48000, 44100, 32000, 96000, 88200 and back to 48000; any other rate also goes to 48000,
  // so repeated calls visit these five in turn.
  switch (rate) {
  case 48000:
    return 44100;
  case 44100:
    return 32000;
  case 32000:
    return 96000;
  case 96000:
    return 88200;
  default:
    return 48000;
  }
}

// The width counterpart of nextRate: 16, 32, 24, 20 and back to 16, which is also the answer for
// any other width.
std::int32_t nextWidth(std::int32_t bits) {
  switch (bits) {
  case 16:
    return 32;
  case 32:
    return 24;
  case 24:
    return 20;
  default:
    return 16;
  }
}

// Label of a channel-count item: 1 gives "1", 2 gives "1+2" and 6 gives "1...6".
KxString channelItem(std::int32_t channels) {
  if (channels == 1) {
    return KxString("1");
  }
  if (channels == 2) {
    return KxString("1+2");
  }
  char text[16];
  std::snprintf(text, sizeof text, "1...%d", static_cast<int>(channels));
  return KxString(text);
}

// A format counts as offered when findFormat finds it with its sixth argument either true or
// false.
bool offers(const kernel::DeviceDescriptorBlock& block, std::int32_t configuration, std::int32_t rate,
            std::int32_t bits, std::int32_t channels, bool output) {
  const auto config = static_cast<std::uint32_t>(configuration);
  const auto r = static_cast<std::uint32_t>(rate);
  const auto b = static_cast<std::uint32_t>(bits);
  const auto c = static_cast<std::uint32_t>(channels);
  return findFormat(block, config, r, b, c, true, output).found != 0 ||
         findFormat(block, config, r, b, c, false, output).found != 0;
}

} // namespace

// Creates and places every control, the rate and width buttons 20 pixels apart down their groups;
// only the device list is filled here, the rest waits for refreshAvailability.
UsbPage::UsbPage(KxTabCtrl* tabs, KxDeviceManager* deviceManager, ControlPanelDialog* dialog)
    : PanelPage(kTextUsbTab, tabs), dialog_(dialog), deviceManager_(deviceManager) {
  setText(KxString("USB"));
  deviceLabel_ = new KxStaticText(kTextDevice, KxRect(11, 75, 80, 20));
  addChild(deviceLabel_);
  deviceList_ = new KxListBox(KxRect(94, 75, 220, 20));
  addChild(deviceList_);
  outputBox_ = new KxCheckBox(kTextOutput, KxRect(11, 97, 70, 20));
  addChild(outputBox_);
  outputLabel_ = new KxStaticText(kTextChannels, KxRect(94, 100, 80, 20));
  addChild(outputLabel_);
  outputList_ = new KxListBox(KxRect(180, 97, 100, 20));
  addChild(outputList_);
  configurationList_ = new KxListBox(KxRect(290, 97, 130, 20));
  addChild(configurationList_);
  inputBox_ = new KxCheckBox(kTextInput, KxRect(11, 117, 70, 20));
  addChild(inputBox_);
  inputLabel_ = new KxStaticText(kTextChannels, KxRect(94, 120, 80, 20));
  addChild(inputLabel_);
  inputList_ = new KxListBox(KxRect(180, 117, 100, 20));
  addChild(inputList_);
  rateGroup_ = new KxGroupBox(kTextSampleRate, KxRect(12, 148, 95, 120));
  addChild(rateGroup_);
  for (std::int32_t i = 0; i < kRateCount; ++i) {
    // Button i sets kRates[i] when picked, so text id kTextRate32000 + i must name that rate.
    rateButtons_[i] = new KxRadioButton(kTextRate32000 + i, KxRect(15, 162 + 20 * i, 80, 20));
    rateGroup_->addChild(rateButtons_[i]);
  }
  widthGroup_ = new KxGroupBox(kTextSampleWidth, KxRect(112, 148, 95, 100));
  addChild(widthGroup_);
  for (std::int32_t i = 0; i < kWidthCount; ++i) {
    widthButtons_[i] = new KxRadioButton(kTextBits16 + i, KxRect(116, 162 + 20 * i, 80, 20));
    widthGroup_->addChild(widthButtons_[i]);
  }
  for (std::int32_t i = 0; i < kNoteLines; ++i) {
    noteLines_[i] = new KxStaticText(0, KxRect(211, 147 + 16 * i, 190, 16));
    noteLines_[i]->setText(KxString(kNoteTexts[i]));
    addChild(noteLines_[i]);
  }

  // Direction controls start disabled, unchecked and unselected until a device's availability is
  // known.
  for (KxControl* control : {static_cast<KxControl*>(outputBox_), static_cast<KxControl*>(inputBox_),
                             static_cast<KxControl*>(outputLabel_), static_cast<KxControl*>(inputLabel_),
                             static_cast<KxControl*>(outputList_), static_cast<KxControl*>(inputList_),
                             static_cast<KxControl*>(configurationList_)}) {
    control->setEnabled(false);
  }
  configurationList_->setVisible(false);
  outputBox_->setChecked(false);
  inputBox_->setChecked(false);
  outputList_->select(-1);
  inputList_->select(-1);
  fillDeviceList();
}

// Clears the whole choice so refreshAvailability takes rate, width, channels and configuration
// from the newly selected device's reported format instead of keeping the previous device's.
void UsbPage::deviceSelected() {
  rate_ = 0;
  bits_ = 0;
  outputChannels_ = 0;
  inputChannels_ = 0;
  outputOn_ = false;
  inputOn_ = false;
  configuration_ = -1;
  refreshAvailability();
}

// Only showing refreshes; hiding keeps the choice as it stands.
void UsbPage::onVisibilityChanged(bool visible) {
  if (visible) {
    refreshAvailability();
  }
}

// Sets only the stored values; the buttons follow at the next refreshAvailability.
void UsbPage::chooseMmeFormat() {
  rate_ = 44100;
  bits_ = 16;
}

// Selects the current device's row, or nothing (-1) when no listed device is current.
void UsbPage::fillDeviceList() {
  deviceList_->clearItems();
  std::int32_t current = -1;
  for (std::int32_t i = 0; i < deviceManager_->count(); ++i) {
    UsbAudioDevice* device = deviceManager_->at(i);
    deviceList_->addItem(device->productName());
    if (device == deviceManager_->currentDevice()) {
      current = i;
    }
  }
  deviceList_->select(current);
}

// Order matters: everything is disabled and cleared first, the configuration must be settled
// before findAvailability probes it, and completeChoice needs both the tables and the enabled
// buttons.
void UsbPage::refreshAvailability() {
  fillDeviceList();
  for (KxRadioButton* button : rateButtons_) {
    button->setEnabled(false);
    button->setChecked(false);
  }
  for (KxRadioButton* button : widthButtons_) {
    button->setEnabled(false);
    button->setChecked(false);
  }
  configurationList_->setEnabled(false);
  configurationList_->setVisible(false);
  configurationList_->clearItems();
  // Clears both tables whole, so with no device every lookup is false.
  std::fill(&outputTable_[0][0][0], &outputTable_[0][0][0] + sizeof outputTable_ / sizeof(bool), false);
  std::fill(&inputTable_[0][0][0], &inputTable_[0][0][0] + sizeof inputTable_ / sizeof(bool), false);

  UsbAudioDevice* device = deviceManager_->currentDevice();
  bool noteDue = false;
  if (device != nullptr) {
    kernel::FormatReport report{};
    const bool hasReport = device->getFormat(report);
    const kernel::DeviceDescriptorBlock& block = device->descriptors();
    // A device with one configuration gets no list, which stays hidden and empty.
    const std::int32_t configurations = std::min<std::int32_t>(
        block.configurationCount, static_cast<std::int32_t>(kernel::kMaxConfigurations));
    if (configurations > 1) {
      configurationList_->setEnabled(true);
      configurationList_->setVisible(true);
      for (std::int32_t i = 1; i <= configurations; ++i) {
        char item[32];
        std::snprintf(item, sizeof item, "Configuration #%d", static_cast<int>(i));
        configurationList_->addItem(KxString(item));
      }
    }
    // With no list itemCount is 0, so configuration_ is always replaced by the reported one; with
    // a list, an index beyond its items is replaced too. Item i reads "Configuration #i+1", so
    // configuration_ is zero-based.
    if (configuration_ == -1 || configuration_ >= configurationList_->itemCount()) {
      configuration_ = static_cast<std::int32_t>(report.format.configuration);
    }
    configurationList_->select(configuration_);

    bool any44100 = false;
    bool any16Bits = false;
    // Also enables the rate and width buttons of every offered format; buttons are only enabled
    // there, which is why they were all disabled above.
    findAvailability(any44100, any16Bits);
    bool mme = false;
    // MME is allowed when some format runs at 44100 Hz and some at 16 bits, not necessarily the
    // same format.
    if (AsioPage* asio = dialog_->asioPage()) {
      asio->setMmeAllowed(any44100 && any16Bits);
      mme = asio->performanceMode() == kMmePerformanceMode;
    }
    // In MME mode only rate button 1 and width button 0 keep the state findAvailability gave them;
    // completeChoice then forces 44100 Hz and 16 bits.
    if (mme) {
      for (std::int32_t i : {0, 2, 3, 4}) {
        rateButtons_[i]->setEnabled(false);
      }
      for (std::int32_t i : {1, 2, 3}) {
        widthButtons_[i]->setEnabled(false);
      }
    }
    // Without a report nothing is filled or corrected and the note stays hidden.
    if (hasReport) {
      const kernel::StreamFormat& f = report.format;
      // Zero means unset: only unset parts are taken from the report, so a user's choice survives
      // a refresh.
      if (rate_ == 0) {
        rate_ = static_cast<std::int32_t>(f.rate);
      }
      if (bits_ == 0) {
        bits_ = static_cast<std::int32_t>(f.inputChannels != 0 ? f.inputBits : f.outputBits);
      }
      if (outputChannels_ == 0) {
        outputChannels_ = static_cast<std::int32_t>(f.outputChannels);
        // A direction reported with no channels starts off.
        outputOn_ = outputChannels_ != 0;
      }
      if (inputChannels_ == 0) {
        inputChannels_ = static_cast<std::int32_t>(f.inputChannels);
        inputOn_ = inputChannels_ != 0;
      }
      completeChoice(mme);
      // For example resolution 24 with 16 bits chosen shows the note.
      noteDue = dialog_->resolution() != bits_;
    }
  }
  for (KxStaticText* line : noteLines_) {
    line->setVisible(noteDue);
  }
  // Runs with no device too, leaving both lists empty and their boxes disabled.
  refreshChannelLists();
}

// Assumes a current device, which refreshAvailability checks first, and probes configuration_,
// which must already be settled.
void UsbPage::findAvailability(bool& any44100, bool& any16Bits) {
  const kernel::DeviceDescriptorBlock& block = deviceManager_->currentDevice()->descriptors();
  for (std::int32_t r = 0; r < kRateCount; ++r) {
    for (std::int32_t w = 0; w < kWidthCount; ++w) {
      for (std::int32_t c = 1; c <= kMaxChannels; ++c) {
        const bool out = offers(block, configuration_, kRates[r], kWidths[w], c, true);
        const bool in = offers(block, configuration_, kRates[r], kWidths[w], c, false);
        outputTable_[r][w][c - 1] = out;
        inputTable_[r][w][c - 1] = in;
        if (out || in) {
          rateButtons_[r]->setEnabled(true);
          widthButtons_[w]->setEnabled(true);
          any44100 = any44100 || kRates[r] == 44100;
          any16Bits = any16Bits || kWidths[w] == 16;
        }
      }
    }
  }
}

// False for counts outside 1 to 8, so 0 or a negative count never indexes the table.
bool UsbPage::available(const bool (&table)[5][4][8], std::int32_t channels) const {
  return channels >= 1 && channels <= kMaxChannels &&
         table[rateIndex(rate_)][widthIndex(bits_)][channels - 1];
}

// Repeats until a pass changes nothing or kMaxCorrectionPasses is reached. Each pass moves a
// direction whose count is not offered at the current rate and width to the highest offered count,
// then checks the rate and width buttons. Example: rate 96000 with its button disabled becomes
// 88200 and forces another pass, where the channel counts are rechecked at 88200.
void UsbPage::completeChoice(bool mme) {
  bool changed = true;
  for (std::int32_t pass = 0; changed && pass < kMaxCorrectionPasses; ++pass) {
    changed = false;
    for (const bool output : {true, false}) {
      const auto& table = output ? outputTable_ : inputTable_;
      std::int32_t& channels = output ? outputChannels_ : inputChannels_;
      bool& on = output ? outputOn_ : inputOn_;
      if (channels > 0 && !available(table, channels)) {
        // Turned off first so a direction with no offered count at all ends off, its count kept.
        on = false;
        for (std::int32_t c = kMaxChannels; c >= 1; --c) {
          if (available(table, c)) {
            channels = c;
            on = true;
            break;
          }
        }
      }
    }
    // Reapplied every pass, so if either forced value's button is disabled, changed stays set
    // until the pass bound.
    if (mme) {
      rate_ = 44100;
      bits_ = 16;
    }
    // An unlisted rate is left as it is with no button checked.
    if (isListedRate(rate_)) {
      KxRadioButton* button = rateButtons_[rateIndex(rate_)];
      if (button->isEnabled()) {
        button->setChecked(true);
      } else {
        rate_ = nextRate(rate_);
        changed = true;
      }
    }
    if (isListedWidth(bits_)) {
      KxRadioButton* button = widthButtons_[widthIndex(bits_)];
      if (button->isEnabled()) {
        button->setChecked(true);
      } else {
        bits_ = nextWidth(bits_);
        changed = true;
      }
    }
  }
}

// Item values store c - 1, so a selection maps back to its count whatever counts are missing;
// lastOutput and lastInput end as the highest offered counts.
void UsbPage::refreshChannelLists() {
  outputList_->clearItems();
  inputList_->clearItems();
  std::int32_t lastOutput = 0;
  std::int32_t lastInput = 0;
  for (std::int32_t c = 1; c <= kMaxChannels; ++c) {
    if (available(outputTable_, c)) {
      outputList_->setItemValue(outputList_->addItem(channelItem(c)), c - 1);
      lastOutput = c;
    }
    if (available(inputTable_, c)) {
      inputList_->setItemValue(inputList_->addItem(channelItem(c)), c - 1);
      lastInput = c;
    }
  }
  const bool outputs = outputList_->itemCount() > 0;
  const bool inputs = inputList_->itemCount() > 0;
  outputBox_->setEnabled(outputs);
  outputLabel_->setEnabled(outputs);
  inputBox_->setEnabled(inputs);
  inputLabel_->setEnabled(inputs);
  UsbAudioDevice* device = deviceManager_->currentDevice();
  // For a device where isFamily(4) holds, both direction boxes stay disabled.
  if (device != nullptr && device->isFamily(4)) {
    outputBox_->setEnabled(false);
    inputBox_->setEnabled(false);
  }
  // A list with a single item has nothing to choose and stays disabled.
  outputList_->setEnabled(outputList_->itemCount() >= 2);
  inputList_->setEnabled(inputList_->itemCount() >= 2);
  outputBox_->setChecked(outputOn_);
  inputBox_->setChecked(inputOn_);
  // When only one direction is offered its box is locked, and if it is off it is switched on;
  // toggleDirection calls back into this method with that direction on, so the return avoids
  // finishing over the newer state.
  if (outputs && !inputs) {
    outputBox_->setEnabled(false);
    if (!outputOn_) {
      toggleDirection(true);
      return;
    }
  } else if (inputs && !outputs) {
    inputBox_->setEnabled(false);
    if (!inputOn_) {
      toggleDirection(false);
      return;
    }
  }
  // The only direction switched on cannot be switched off from its box.
  if (outputOn_ && !inputOn_) {
    outputBox_->setEnabled(false);
  } else if (inputOn_ && !outputOn_) {
    inputBox_->setEnabled(false);
  }
  for (const bool output : {true, false}) {
    KxListBox* list = output ? outputList_ : inputList_;
    std::int32_t& channels = output ? outputChannels_ : inputChannels_;
    if (output ? outputOn_ : inputOn_) {
      // A direction on with no stored count takes the highest offered one, e.g. 8 when counts 2
      // and 8 are offered.
      if (channels == 0) {
        channels = output ? lastOutput : lastInput;
      }
      list->selectByValue(channels - 1);
      list->setEnabled(list->itemCount() > 1);
    } else {
      list->select(-1);
      list->setEnabled(false);
    }
  }
}

// Switching off clears the list but keeps the count; switching on restores it. refreshChannelLists
// then reapplies the box locks.
void UsbPage::toggleDirection(bool output) {
  bool& on = output ? outputOn_ : inputOn_;
  KxListBox* list = output ? outputList_ : inputList_;
  KxCheckBox* box = output ? outputBox_ : inputBox_;
  const bool wasOn = on;
  on = !on;
  if (wasOn) {
    list->select(-1);
    list->setEnabled(false);
  } else {
    list->selectByValue((output ? outputChannels_ : inputChannels_) - 1);
    list->setEnabled(list->itemCount() > 1);
  }
  box->setChecked(on);
  refreshChannelLists();
}

void UsbPage::onCheckBoxChanged(KxCheckBox* checkBox) {
  if (checkBox == outputBox_ || checkBox == inputBox_) {
    toggleDirection(checkBox == outputBox_);
  }
}

// The configuration list refreshes everything, since every table depends on the configuration
// probed.
void UsbPage::onListSelectionChanged(KxListBox* listBox) {
  if (listBox == deviceList_) {
    deviceManager_->selectDevice(deviceList_->selectedIndex());
  } else if (listBox == configurationList_) {
    configuration_ = configurationList_->selectedIndex();
    refreshAvailability();
  } else if (listBox == outputList_ || listBox == inputList_) {
    const bool output = listBox == outputList_;
    const std::int32_t index = listBox->selectedIndex();
    // No selection switches the direction off in list and box but keeps its count.
    if (index < 0) {
      (output ? outputOn_ : inputOn_) = false;
      listBox->select(-1);
      listBox->setEnabled(false);
      (output ? outputBox_ : inputBox_)->setChecked(false);
    } else {
      std::int32_t& channels = output ? outputChannels_ : inputChannels_;
      // Value 3 gives 4 channels, whatever the item's position.
      channels = listBox->itemValue(index) + 1;
      listBox->selectByValue(channels - 1);
    }
  }
}

// A button already reported as checked changes nothing. Width buttons count only while a device is
// current. The refresh runs completeChoice, which may still move the new choice.
void UsbPage::onRadioSelected(KxRadioButton* radioButton) {
  if (radioButton->isChecked()) {
    return;
  }
  for (std::int32_t i = 0; i < kRateCount; ++i) {
    if (radioButton == rateButtons_[i]) {
      rate_ = kRates[i];
    }
  }
  if (deviceManager_->currentDevice() != nullptr) {
    for (std::int32_t i = 0; i < kWidthCount; ++i) {
      if (radioButton == widthButtons_[i]) {
        bits_ = kWidths[i];
      }
    }
  }
  refreshAvailability();
}
