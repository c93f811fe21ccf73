#pragma once

#include <abi/kernel.h>
#include <driver/panel/panel_page.h>
#include <kxtools/inc/kxtimer.h>

#include <cstdint>

class KxCheckBox;
class KxDeviceManager;
class KxGroupBox;
class KxListBox;
class KxSlider;
class KxStaticText;
class UsbAudioDevice;

// The kernel driver's mixer, built from the mixer state it reports: up to three groups of
// entries with mute switches and volume sliders, the clock sync source and the input
// monitor. Every change writes the whole state back; a timer shows changes made elsewhere.
class ControlsPage : public PanelPage, public KxTimerListener {
public:
  static constexpr std::int32_t kGroups = 3;
  static constexpr std::int32_t kSlots = 8;
  // Group order on the page: Monitor, Input, Output.
  enum Group : std::int32_t { kMonitor = 0, kInput = 1, kOutput = 2 };

  struct EntryControls {
    KxCheckBox* mute = nullptr;
    KxSlider* sliders[kSlots] = {};
    KxCheckBox* gang = nullptr;
  };
  struct GroupControls {
    KxGroupBox* box = nullptr;
    KxListBox* entryList = nullptr;
    KxStaticText* names[kSlots] = {};
    EntryControls entries[kSlots];
  };

  ControlsPage(KxTabCtrl* tabs, KxDeviceManager* deviceManager);
  ~ControlsPage() override;

  // Rebuilds only while the page shows no device, or when its device has gone.
  void deviceArrived() override;
  void deviceSelected() override { rebuild(); }
  void onSliderChanged(KxSlider* slider) override;
  void onListSelectionChanged(KxListBox* listBox) override;
  void onCheckBoxChanged(KxCheckBox* checkBox) override;
  void onRadioSelected(KxRadioButton* radioButton) override;
  void onTimer(std::int32_t id) override;

  bool resetNeeded() const { return resetNeeded_; }
  UsbAudioDevice* device() const { return device_; }
  const kernel::MixerState& state() const { return state_; }
  const GroupControls& group(Group g) const { return groups_[g]; }
  KxListBox* syncList() const { return syncList_; }
  KxListBox* monitorList() const { return monitorList_; }
  std::int32_t columnWidth() const { return columnWidth_; }

  void rebuild();
  void showState();
  void applyUserChange(KxControl* control);

private:
  kernel::MixerGroup& stateGroup(Group g);
  void deleteControls();
  void buildLayout();
  void buildGroup(Group g, const char* name);
  void buildEntry(const kernel::MixerEntry& entry, EntryControls& controls, KxGroupBox* box, std::int32_t x,
                  std::int32_t y, std::int32_t h);
  void showEntry(const kernel::MixerEntry& entry, EntryControls& controls);
  void hideEntry(EntryControls& controls);
  std::int32_t columns(Group g);
  bool applyGroupChange(Group g, KxControl* control);
  static bool applyEntryChange(kernel::MixerEntry& entry, const EntryControls& controls, KxControl* control);
  // The device, if it is still among the manager's devices.
  bool deviceStillListed() const;

  GroupControls groups_[kGroups];
  KxStaticText* syncLabel_ = nullptr;
  KxListBox* syncList_ = nullptr;
  KxStaticText* monitorLabel_ = nullptr;
  KxListBox* monitorList_ = nullptr;
  KxTimer timer_;
  KxDeviceManager* deviceManager_;
  UsbAudioDevice* device_ = nullptr;
  kernel::MixerState state_{};
  std::int32_t top_ = 0;
  std::int32_t left_ = 0;
  std::int32_t usableWidth_ = 0;
  std::int32_t usableHeight_ = 0;
  std::int32_t headerY_ = 0;
  std::int32_t groupTop_ = 0;
  std::int32_t groupHeight_ = 0;
  std::int32_t columnWidth_ = 0;
  std::int32_t groupX_ = 0;
  bool resetNeeded_ = false;
};
