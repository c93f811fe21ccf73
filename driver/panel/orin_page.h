#pragma once

#include <driver/panel/panel_page.h>

#include <cstdint>
#include <memory>

class KxCheckBox;
class KxDeviceManager;
class KxGroupBox;
class KxRadioButton;
class KxSlider;
class KxStaticText;
class OrinControlModel;

// The Orin controller's settings: volumes in two pairs, input and clock sources, the
// frequency and the mix switches. Changes go to the device at once; hiding the page saves.
class OrinPage : public PanelPage {
public:
  OrinPage(KxTabCtrl* tabs, KxDeviceManager* deviceManager);

  // The model of a device that went is dropped, and a shown page takes the current one's.
  void deviceArrived() override { replaceLostModel(); }
  void deviceSelected() override { replaceLostModel(); }

  void onSliderChanged(KxSlider* slider) override;
  void onCheckBoxChanged(KxCheckBox* checkBox) override;
  void onRadioSelected(KxRadioButton* radioButton) override;
  void onVisibilityChanged(bool visible) override;

  // The text of a volume's read-out: "mute" or the gain in dB.
  static KxString decibelText(std::uint8_t volume);

  KxSlider* slider(std::int32_t index) const { return sliders_[index]; }
  KxCheckBox* gangBox() const { return gangBox_; }
  KxCheckBox* analogMixBox(std::int32_t index) const { return analogMix_[index]; }
  KxCheckBox* digitalMixBox(std::int32_t index) const { return digitalMix_[index]; }
  KxRadioButton* analogInputButton(std::int32_t index) const { return analogInput_[index]; }
  KxRadioButton* digitalInputButton(std::int32_t index) const { return digitalInput_[index]; }
  KxRadioButton* clockButton(std::int32_t index) const { return clock_[index]; }
  KxRadioButton* autoFreqButton() const { return autoFreq_; }
  KxRadioButton* freqButton(std::int32_t index) const { return freq_[index]; }
  KxRadioButton* outmixButton(std::int32_t index) const { return outmix_[index]; }
  KxRadioButton* professionalButton(std::int32_t index) const { return professional_[index]; }
  KxStaticText* readout(std::int32_t index) const { return readouts_[index]; }
  bool holdsModel() const { return !model_.expired(); }

private:
  void showSettings();
  void replaceLostModel();
  void showFrequency(OrinControlModel& model);
  // The controls that the device's own clock takes out of use.
  void showClockDependents(OrinControlModel& model);
  void moveSlider(OrinControlModel& model, std::int32_t index);
  void selectRadio(OrinControlModel& model, KxRadioButton* button);

  KxRadioButton* analogInput_[2] = {};
  KxRadioButton* digitalInput_[2] = {};
  KxRadioButton* clock_[2] = {};
  KxRadioButton* autoFreq_ = nullptr;
  KxRadioButton* freq_[3] = {};
  KxSlider* sliders_[4] = {};
  KxCheckBox* gangBox_ = nullptr;
  KxCheckBox* analogMix_[3] = {};
  KxCheckBox* digitalMix_[3] = {};
  KxRadioButton* outmix_[2] = {};
  KxRadioButton* professional_[2] = {};
  KxStaticText* readouts_[2] = {};
  KxDeviceManager* deviceManager_;
  // Held while the page is shown; the device may delete the model at any time, so it is
  // locked for the length of each call only.
  std::weak_ptr<OrinControlModel> model_;
  std::int32_t lastInputSlider_ = 0;
  std::int32_t lastOutputSlider_ = 0;
};
