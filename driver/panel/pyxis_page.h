#pragma once

#include <driver/panel/panel_page.h>

#include <cstdint>
#include <memory>

class KxCheckBox;
class KxDeviceManager;
class KxListBox;
class KxSlider;
class KxStaticText;
class PyxisControlModel;

// The Pyxis device's input choice, mutes and volumes in whole decibels. Changes go to the
// device at once; hiding the page saves.
class PyxisPage : public PanelPage {
public:
  // Slider order: input left, input right, output left, output right.
  enum SliderIndex : std::int32_t { kInputLeft = 0, kInputRight = 1, kOutputLeft = 2, kOutputRight = 3 };

  PyxisPage(KxTabCtrl* tabs, KxDeviceManager* deviceManager);

  void deviceArrived() override { dropModel(); }
  void deviceSelected() override { dropModel(); }
  void onSliderChanged(KxSlider* slider) override;
  void onListSelectionChanged(KxListBox* listBox) override;
  void onCheckBoxChanged(KxCheckBox* checkBox) override;
  void onVisibilityChanged(bool visible) override;

  KxListBox* inputList() const { return inputList_; }
  KxSlider* slider(std::int32_t index) const { return sliders_[index]; }
  KxCheckBox* inputMuteBox() const { return inputMute_; }
  KxCheckBox* outputMuteBox() const { return outputMute_; }
  KxCheckBox* gangBox() const { return gangBox_; }
  KxStaticText* inputReadout() const { return inputReadout_; }
  KxStaticText* outputReadout() const { return outputReadout_; }
  bool holdsModel() const { return !model_.expired(); }

private:
  // Forgets the model without saving and fetches the current device's if the page is shown.
  void dropModel();
  void showModel();
  void showInput(const PyxisControlModel* model);
  void showMutes(const PyxisControlModel* model);
  void showVolumes(const PyxisControlModel* model);

  KxListBox* inputList_ = nullptr;
  KxSlider* sliders_[4] = {};
  KxCheckBox* inputMute_ = nullptr;
  KxCheckBox* outputMute_ = nullptr;
  KxStaticText* inputReadout_ = nullptr;
  KxStaticText* outputReadout_ = nullptr;
  KxCheckBox* gangBox_ = nullptr;
  KxDeviceManager* deviceManager_;
  // Held while the page is shown and locked for the length of each call only.
  std::weak_ptr<PyxisControlModel> model_;
};
