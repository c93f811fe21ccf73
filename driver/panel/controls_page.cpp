/*
 * Shows and edits the current device's mixer through one kernel::MixerState copy held in state_.
 * rebuild deletes the controls, rereads state_, lays out a header row with sync source and input
 * monitor lists, then the Monitor, Input and Output groups left to right, and shows the values.
 * Each user change goes into state_, the whole state is sent back with writeMixerState and the
 * controls are redrawn from it. A one-second timer rereads the state while the page is visible.
 * groups_ is indexed by Group and ties each entry's mute box, sliders and gang box to that entry
 * in state_.
 */
#include <driver/device/device_manager.h>
#include <driver/device/usb_audio_device.h>
#include <driver/panel/controls_page.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/static_text.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int32_t kTimerId = 1;
constexpr std::int32_t kPollMs = 1000;
constexpr std::int32_t kMargin = 5;
constexpr std::int32_t kRowHeight = 18;
constexpr std::int32_t kGroupGap = 5;
// Caps a slider column however much width there is.
constexpr std::int32_t kMaxColumnWidth = 50;
// Also the width a single slider is centred within.
constexpr std::int32_t kMinGroupWidth = 75;
constexpr std::int32_t kWideGangWidth = 110;

// The kernel driver's counts limit the slots that exist: never more than eight.
std::int32_t entryCount(const kernel::MixerGroup& group) { return std::clamp(group.entryCount, 0, 8); }

// -1 is one master control; a count beyond the eight slots is held to them.
std::int32_t channelCount(const kernel::MixerEntry& entry) {
  // -1 gives 1, 12 gives 8 and any other negative count 0.
  if (entry.channelCount == -1) {
    return 1;
  }
  return std::clamp<std::int32_t>(entry.channelCount, 0, 8);
}

bool hasControls(const kernel::MixerEntry& entry) { return entry.hasMute != 0 || entry.hasVolume != 0; }

// A name of the record: at most its 64 bytes, terminated or not.
KxString nameOf(const char (&name)[kernel::kMixerNameSize]) {
  // One byte longer than the field and zero-filled, so a name using all 64 bytes still ends;
  // strnlen stops at the first zero.
  char text[kernel::kMixerNameSize + 1] = {};
  std::memcpy(text, name, strnlen(name, kernel::kMixerNameSize));
  return KxString(text);
}

// The bit set in a one-hot mask, -1 for any other value.
std::int32_t oneHotIndex(std::uint8_t mask) {
  // 0x04 gives 2; 0 and 0x06 give -1.
  for (std::int32_t i = 0; i < 8; ++i) {
    if (mask == (1u << i)) {
      return i;
    }
  }
  return -1;
}

// Doubles the step until the span takes at most 16 steps: -100 to 0 tries 100, 50, 25 and stops at
// 12 with step 8. The span is taken in 32 bits, so the full 16-bit range ends at step 4096; a
// maximum below the minimum gives 1.
std::uint16_t sliderStep(std::int16_t minimum, std::int16_t maximum) {
  const std::int32_t span = std::int32_t{maximum} - minimum;
  std::int32_t step = 1;
  while (span / step > 16) {
    step *= 2;
  }
  return static_cast<std::uint16_t>(step);
}

// Host control outranks on and off; the indices are those of the monitor list's items on, off,
// ASIO controlled.
std::int32_t monitorIndexOf(const kernel::MixerState& state) {
  if (state.inputMonitorByHost != 0) {
    return 2;
  }
  return state.inputMonitorOn != 0 ? 0 : 1;
}

} // namespace

ControlsPage::ControlsPage(KxTabCtrl* tabs, KxDeviceManager* deviceManager)
    : PanelPage(0, tabs), timer_(this, kTimerId), deviceManager_(deviceManager) {
  setText(KxString("Controls"));
  // Only the device is taken here; the controls come from rebuild.
  device_ = deviceManager_->currentDevice();
  timer_.startTimer(kPollMs, true);
}

// Stops the polling before the page's members are destroyed.
ControlsPage::~ControlsPage() { timer_.stopTimer(); }

// Any value other than kMonitor and kInput maps to the output group.
kernel::MixerGroup& ControlsPage::stateGroup(Group g) {
  switch (g) {
  case kMonitor:
    return state_.monitor;
  case kInput:
    return state_.input;
  default:
    return state_.output;
  }
}

// Compares pointers without dereferencing device_, so it works for a device that has left the
// list.
bool ControlsPage::deviceStillListed() const {
  for (std::int32_t i = 0; i < deviceManager_->count(); ++i) {
    if (deviceManager_->at(i) == device_) {
      return true;
    }
  }
  return false;
}

void ControlsPage::deviceArrived() {
  // A device that left the list is about to be deleted: the page lets go of it now.
  if (device_ == nullptr || !deviceStillListed()) {
    rebuild();
  }
}

void ControlsPage::onSliderChanged(KxSlider* slider) { applyUserChange(slider); }

void ControlsPage::onListSelectionChanged(KxListBox* listBox) { applyUserChange(listBox); }

void ControlsPage::onCheckBoxChanged(KxCheckBox* checkBox) { applyUserChange(checkBox); }

void ControlsPage::onRadioSelected(KxRadioButton* radioButton) { applyUserChange(radioButton); }

// Only each group's box is deleted; the entry controls were added to it, and the whole
// GroupControls is reset so no pointer to them remains.
void ControlsPage::deleteControls() {
  for (GroupControls& group : groups_) {
    if (group.box != nullptr) {
      group.box->deleteControl();
    }
    group = GroupControls{};
  }
  for (KxControl* control : {static_cast<KxControl*>(syncLabel_), static_cast<KxControl*>(syncList_),
                             static_cast<KxControl*>(monitorLabel_), static_cast<KxControl*>(monitorList_)}) {
    if (control != nullptr) {
      control->deleteControl();
    }
  }
  syncLabel_ = nullptr;
  syncList_ = nullptr;
  monitorLabel_ = nullptr;
  monitorList_ = nullptr;
}

void ControlsPage::rebuild() {
  deleteControls();
  device_ = deviceManager_->currentDevice();
  // Zeroed first, so with no device the layout and display find nothing to show; the result of
  // readMixerState is not checked.
  state_ = kernel::MixerState{};
  if (device_ != nullptr) {
    device_->readMixerState(state_);
  }
  buildLayout();
  showState();
}

// Layout 0 shows one entry at a time and needs the widest entry's channels; layout 1 puts entries
// side by side and sums them, counting a one-channel entry as 2 when the group has several.
// Entries without mute or volume add nothing, and other layouts give 0. Example: layout 1 with 2,
// 1 and 2 channels gives 6.
std::int32_t ControlsPage::columns(Group g) {
  const kernel::MixerGroup& group = stateGroup(g);
  const std::int32_t count = entryCount(group);
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const kernel::MixerEntry& entry = group.entries[i];
    if (!hasControls(entry)) {
      continue;
    }
    const std::int32_t n = channelCount(entry);
    if (group.layout == 0) {
      total = std::max(total, n);
    } else if (group.layout == 1) {
      total += (count > 1 && n == 1) ? 2 : n;
    }
  }
  return group.layout == 0 || group.layout == 1 ? total : 0;
}

void ControlsPage::buildLayout() {
  if (device_ == nullptr) {
    return;
  }
  const KxRect& r = bounds();
  top_ = r.y + kMargin;
  left_ = r.x + kMargin;
  usableWidth_ = r.width - left_ - kMargin;
  usableHeight_ = r.height;
  // With no header row, headerY_ sits 20 above top_ so that groupTop_ equals top_; each header
  // control below moves it to top_.
  headerY_ = top_ - 20;
  std::int32_t cursor = left_;
  const std::int32_t syncCount = std::clamp(state_.syncSourceCount, 0, 8);
  if (state_.syncSourceCount > 0) {
    headerY_ = top_;
    syncLabel_ = new KxStaticText(0, KxRect(cursor, headerY_ + 2, 40, kRowHeight));
    syncLabel_->setText(KxString("Sync"));
    addChild(syncLabel_);
    cursor += 45;
    syncList_ = new KxListBox(KxRect(cursor, headerY_, 100, kRowHeight));
    for (std::int32_t i = 0; i < syncCount; ++i) {
      syncList_->addItem(nameOf(state_.syncSourceNames[i]));
    }
    addChild(syncList_);
    cursor += 115;
  }
  if (state_.inputMonitorPresent != 0) {
    headerY_ = top_;
    monitorLabel_ = new KxStaticText(0, KxRect(cursor, headerY_ + 2, 80, kRowHeight));
    monitorLabel_->setText(KxString("Input monitor"));
    addChild(monitorLabel_);
    cursor += 85;
    monitorList_ = new KxListBox(KxRect(cursor, headerY_, 120, kRowHeight));
    for (const char* item : {"on", "off", "ASIO controlled"}) {
      monitorList_->addItem(KxString(item));
    }
    addChild(monitorList_);
  }
  if (syncList_ != nullptr || monitorList_ != nullptr) {
    usableHeight_ -= 20;
  }
  groupTop_ = headerY_ + 20;
  groupHeight_ = usableHeight_ - 10;

  std::int32_t total = 0;
  for (const Group g : {kMonitor, kInput, kOutput}) {
    const std::int32_t n = columns(g);
    // A group of exactly one column counts as two. Example: usable width 400 and columns 1, 4 and
    // 2 give 8, so 50 per column.
    total += n + (n == 1 ? 1 : 0);
  }
  // No columns at all gives 40; any width is then capped at kMaxColumnWidth.
  columnWidth_ = total > 0 ? usableWidth_ / total : 40;
  columnWidth_ = std::min(columnWidth_, kMaxColumnWidth);

  groupX_ = left_;
  buildGroup(kMonitor, "Monitor");
  buildGroup(kInput, "Input");
  buildGroup(kOutput, "Output");
}

void ControlsPage::buildGroup(Group g, const char* name) {
  kernel::MixerGroup& group = stateGroup(g);
  const std::int32_t count = entryCount(group);
  // A group with no entries gets no box, and groupX_ does not move.
  if (count < 1) {
    return;
  }
  GroupControls& controls = groups_[g];
  const std::int32_t width = std::max(columns(g) * columnWidth_, kMinGroupWidth);
  controls.box = new KxGroupBox(0, KxRect(groupX_, groupTop_, width, groupHeight_));
  controls.box->setText(KxString(name));
  std::int32_t x = groupX_ + 2;
  std::int32_t y = groupTop_ + 14;
  if (count == 1) {
    buildEntry(group.entries[0], controls.entries[0], controls.box, x, y, groupHeight_ - 19);
  } else if (group.layout == 0) {
    controls.entryList = new KxListBox(KxRect(x, y, width - 4, kRowHeight));
    for (std::int32_t i = 0; i < count; ++i) {
      controls.entryList->addItem(nameOf(group.entries[i].name));
    }
    controls.box->addChild(controls.entryList);
    y += 20;
    for (std::int32_t i = 0; i < count; ++i) {
      buildEntry(group.entries[i], controls.entries[i], controls.box, x, y, groupHeight_ - 39);
    }
  } else if (group.layout == 1) {
    bool someWide = false;
    for (std::int32_t i = 0; i < count; ++i) {
      someWide = someWide || channelCount(group.entries[i]) > 1;
    }
    for (std::int32_t i = 0; i < count; ++i) {
      const kernel::MixerEntry& entry = group.entries[i];
      controls.names[i] = new KxStaticText(0, KxRect(x, y, 75, kRowHeight));
      controls.names[i]->setText(nameOf(entry.name));
      controls.names[i]->setHorizontalAlign(1);
      controls.box->addChild(controls.names[i]);
      buildEntry(entry, controls.entries[i], controls.box, x, y + 20, groupHeight_ - 39);
      x += channelCount(entry) * columnWidth_;
      // A one-channel entry takes one extra column when some entry has several channels.
      if (channelCount(entry) == 1 && someWide) {
        x += columnWidth_;
      }
    }
  }
  addChild(controls.box);
  groupX_ += width + kGroupGap;
}

void ControlsPage::buildEntry(const kernel::MixerEntry& entry, EntryControls& controls, KxGroupBox* box,
                              std::int32_t x, std::int32_t y, std::int32_t h) {
  const std::int32_t n = channelCount(entry);
  // Zero channels build nothing and leave mute null, which showEntry checks.
  if (n == 0) {
    return;
  }
  // The mute box always exists, disabled when the entry has no mute.
  controls.mute = new KxCheckBox(0, KxRect(x, y, 50, kRowHeight));
  controls.mute->setText(KxString("Mute"));
  controls.mute->setEnabled(entry.hasMute != 0);
  if (n > 1) {
    const std::int32_t gangWidth = n * columnWidth_ - 4;
    controls.gang = new KxCheckBox(0, KxRect(x, y + h - 20, gangWidth, kRowHeight));
    // Two channels at column width 50 give 96 and the short label; three give 146 and the long
    // one.
    controls.gang->setText(KxString(gangWidth >= kWideGangWidth ? "Gang mode" : "Gang"));
  }
  // A single slider is centred in the minimum group width: column width 50 gives an offset of 12.
  std::int32_t sliderX = n == 1 ? x + 1 + (kMinGroupWidth - columnWidth_) / 2 : x + 1;
  for (std::int32_t i = 0; i < n; ++i) {
    const KxRect rect(sliderX, y + 20, columnWidth_ - 5, h - 40);
    if (entry.hasVolume != 0) {
      const kernel::MixerChannel& channel = entry.channels[i];
      controls.sliders[i] = new KxSlider(rect, channel.minimum, channel.maximum, false,
                                         sliderStep(channel.minimum, channel.maximum));
    } else {
      // An entry without volume still gets disabled 0 to 0 sliders, so each channel keeps its
      // slot.
      controls.sliders[i] = new KxSlider(rect, 0, 0, false, 1);
      controls.sliders[i]->setEnabled(false);
    }
    sliderX += columnWidth_;
  }
  box->addChild(controls.mute);
  for (std::int32_t i = 0; i < n; ++i) {
    box->addChild(controls.sliders[i]);
  }
  if (controls.gang != nullptr) {
    box->addChild(controls.gang);
  }
}

void ControlsPage::showState() {
  if (device_ == nullptr) {
    return;
  }
  if (syncList_ != nullptr) {
    // No chosen source, or several bits set, gives index -1.
    syncList_->select(oneHotIndex(state_.chosenSyncSource));
  }
  if (monitorList_ != nullptr) {
    monitorList_->select(monitorIndexOf(state_));
  }
  for (const Group g : {kMonitor, kInput, kOutput}) {
    kernel::MixerGroup& group = stateGroup(g);
    GroupControls& controls = groups_[g];
    const std::int32_t count = entryCount(group);
    if (count == 1) {
      showEntry(group.entries[0], controls.entries[0]);
    } else if (count > 1 && group.layout == 0) {
      const std::int32_t chosen = oneHotIndex(group.chosenEntry);
      if (controls.entryList != nullptr) {
        // A chosen entry past count, and -1, leave the list without a selection.
        controls.entryList->select(chosen < count ? chosen : -1);
      }
      for (std::int32_t i = 0; i < count; ++i) {
        if (i == chosen) {
          showEntry(group.entries[i], controls.entries[i]);
        } else {
          hideEntry(controls.entries[i]);
        }
      }
    } else if (count > 1 && group.layout == 1) {
      for (std::int32_t i = 0; i < count; ++i) {
        showEntry(group.entries[i], controls.entries[i]);
      }
    }
  }
}

// A muted entry shows its sliders at their minimum and disabled. The gang box is checked when the
// entry's gang field is 0, the state applyEntryChange reads through isChecked.
void ControlsPage::showEntry(const kernel::MixerEntry& entry, EntryControls& controls) {
  const std::int32_t n = channelCount(entry);
  if (n == 0 || controls.mute == nullptr) {
    return;
  }
  bool muted = false;
  if (entry.hasMute != 0) {
    controls.mute->setChecked(entry.muteState == 1);
    controls.mute->setEnabled(true);
    controls.mute->setVisible(true);
    muted = controls.mute->isChecked();
  } else {
    controls.mute->setChecked(false);
    controls.mute->setEnabled(false);
  }
  if (controls.gang != nullptr) {
    controls.gang->setChecked(entry.gang == 0);
    controls.gang->setEnabled(true);
    controls.gang->setVisible(true);
  }
  for (std::int32_t i = 0; i < n; ++i) {
    KxSlider* slider = controls.sliders[i];
    const kernel::MixerChannel& channel = entry.channels[i];
    if (entry.hasVolume == 0) {
      slider->setValue(0);
      slider->setEnabled(false);
    } else if (muted) {
      slider->setValue(channel.minimum);
      slider->setEnabled(false);
      slider->setVisible(true);
    } else {
      slider->setValue(channel.current);
      slider->setEnabled(true);
      slider->setVisible(true);
    }
  }
}

void ControlsPage::hideEntry(EntryControls& controls) {
  if (controls.gang != nullptr) {
    controls.gang->setVisible(false);
  }
  if (controls.mute != nullptr) {
    controls.mute->setVisible(false);
  }
  for (KxSlider* slider : controls.sliders) {
    if (slider != nullptr) {
      slider->setVisible(false);
    }
  }
}

void ControlsPage::applyUserChange(KxControl* control) {
  bool changed = false;
  if (control != nullptr && control == syncList_) {
    const std::int32_t index = syncList_->selectedIndex();
    // An index outside 0 to 7 gives mask 0.
    const auto mask = static_cast<std::uint8_t>(index >= 0 && index < 8 ? 1u << index : 0u);
    if (mask != state_.chosenSyncSource) {
      state_.chosenSyncSource = mask;
      changed = true;
    }
  } else if (control != nullptr && control == monitorList_) {
    const std::int32_t index = monitorList_->selectedIndex();
    if (index != monitorIndexOf(state_)) {
      if (index == 0) {
        state_.inputMonitorOn = 1;
        state_.inputMonitorByHost = 0;
      } else if (index == 1) {
        state_.inputMonitorOn = 0;
        state_.inputMonitorByHost = 0;
      } else if (index == 2) {
        // Host control keeps inputMonitorOn as it was.
        state_.inputMonitorByHost = 1;
      }
      changed = true;
    }
  } else {
    // The first group claiming the control ends the search.
    for (const Group g : {kMonitor, kInput, kOutput}) {
      if (applyGroupChange(g, control)) {
        changed = true;
        break;
      }
    }
  }
  if (changed && device_ != nullptr) {
    // Cleared before writing; a nonzero value after writeMixerState marks a reset as needed.
    state_.restartFlag = 0;
    device_->writeMixerState(state_);
    if (state_.restartFlag != 0) {
      resetNeeded_ = true;
    }
    // Redrawn from state_ as sent, without reading the device back.
    showState();
  }
}

bool ControlsPage::applyGroupChange(Group g, KxControl* control) {
  kernel::MixerGroup& group = stateGroup(g);
  const GroupControls& controls = groups_[g];
  const std::int32_t count = entryCount(group);
  if (count < 1) {
    return false;
  }
  if (count == 1) {
    return applyEntryChange(group.entries[0], controls.entries[0], control);
  }
  if (group.layout == 1) {
    for (std::int32_t i = 0; i < count; ++i) {
      if (applyEntryChange(group.entries[i], controls.entries[i], control)) {
        return true;
      }
    }
    return false;
  }
  if (group.layout != 0) {
    return false;
  }
  if (control != nullptr && control == controls.entryList) {
    // A selection past the last entry is held to it; -1 changes nothing yet still returns true, so
    // the state is written.
    const std::int32_t index = std::min(controls.entryList->selectedIndex(), count - 1);
    if (index >= 0 && index < 8) {
      group.chosenEntry = static_cast<std::uint8_t>(1u << index);
    }
    return true;
  }
  // Only the chosen entry's controls are visible, so only they are checked.
  const std::int32_t chosen = oneHotIndex(group.chosenEntry);
  return chosen >= 0 && chosen < count &&
         applyEntryChange(group.entries[chosen], controls.entries[chosen], control);
}

bool ControlsPage::applyEntryChange(kernel::MixerEntry& entry, const EntryControls& controls,
                                    KxControl* control) {
  if (control == nullptr) {
    return false;
  }
  if (control == controls.mute && entry.hasMute != 0) {
    // Mute toggles only when the entry has it; the gang field toggles whatever the volume support.
    entry.muteState = entry.muteState == 0 ? 1 : 0;
    return true;
  }
  if (control == controls.gang) {
    entry.gang = entry.gang == 0 ? 1 : 0;
    return true;
  }
  if (entry.hasVolume == 0) {
    return false;
  }
  const std::int32_t n = channelCount(entry);
  for (std::int32_t i = 0; i < n; ++i) {
    if (control == controls.sliders[i]) {
      const std::int16_t value = controls.sliders[i]->value();
      entry.channels[i].current = value;
      // With gang checked, two channels and slider 1 moved to -20, both channels become -20.
      if (controls.gang != nullptr && controls.gang->isChecked()) {
        for (std::int32_t k = 0; k < n; ++k) {
          entry.channels[k].current = value;
        }
      }
      return true;
    }
  }
  return false;
}

void ControlsPage::onTimer(std::int32_t /*id*/) {
  // No polling while the page is hidden or after its device left the list.
  if (device_ == nullptr || !isEffectivelyVisible() || !deviceStillListed()) {
    return;
  }
  kernel::MixerState fresh{};
  device_->readMixerState(fresh);
  // The whole record is compared bytewise; only the values are redrawn, and the layout is kept
  // even if counts changed.
  if (std::memcmp(&fresh, &state_, sizeof fresh) != 0) {
    state_ = fresh;
    showState();
  }
}
