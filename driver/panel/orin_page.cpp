/*
 * Builds the Orin settings page from group boxes of radio buttons and check boxes plus four volume
 * sliders, and mirrors one OrinSettings record held by the device's control model. The model is
 * taken from the current device when the page is shown, and saved and dropped when it is hidden.
 * Every handler locks the model for the length of the call and does nothing once it has gone. A
 * handler changes one settings field, sends that item through applyItem and then sets the checks
 * to match, while showSettings redraws the whole page from the record. Sliders 0 and 1 form the
 * input pair and 2 and 3 the output pair; each slider's ganged partner is its index with the low
 * bit flipped.
 */
#include <driver/device/device_manager.h>
#include <driver/device/usb_audio_device.h>
#include <driver/models/orin_control_model.h>
#include <driver/panel/orin_page.h>
#include <driver/panel/panel_texts.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/static_text.h>

#include <algorithm>
#include <cstdio>

namespace {

// Upper ends of the input pair's and the output pair's slider ranges, which start at 0; moveSlider
// also clamps each value to the model's own limit.
constexpr std::int16_t kInputSliderTop = 176;
constexpr std::int16_t kOutputSliderTop = 128;
constexpr std::uint16_t kSliderStep = 16;

KxGroupBox* addGroup(KxControl* page, std::int32_t textId, const KxRect& rect) {
  auto* group = new KxGroupBox(textId, rect);
  page->addChild(group);
  return group;
}

KxRadioButton* addRadio(KxControl* group, std::int32_t textId, const KxRect& rect) {
  auto* button = new KxRadioButton(textId, rect);
  group->addChild(button);
  return button;
}

KxCheckBox* addCheck(KxControl* parent, std::int32_t textId, const KxRect& rect) {
  auto* box = new KxCheckBox(textId, rect);
  parent->addChild(box);
  return box;
}

// Maps a mix box index, 0 to 2, to its AnalogMx or DigitalMx field, so showSettings and
// onCheckBoxChanged can treat both rows in one loop.
std::uint32_t* mixField(OrinSettings& s, bool analog, std::int32_t index) {
  std::uint32_t* analogFields[] = {&s.AnalogMx0, &s.AnalogMx1, &s.AnalogMx2};
  std::uint32_t* digitalFields[] = {&s.DigitalMx0, &s.DigitalMx1, &s.DigitalMx2};
  return analog ? analogFields[index] : digitalFields[index];
}

// Maps a slider index to its volume field in the order of sliders_: 0 and 1 are the input pair, 2
// and 3 the output pair.
std::uint8_t* volumeField(OrinSettings& s, std::int32_t index) {
  std::uint8_t* fields[] = {&s.Volume0, &s.Volume1, &s.Volume2, &s.Volume3};
  return fields[index];
}

} // namespace

// Radio buttons and mix boxes are children of their group boxes, not of the page, which is why
// showSettings enables two levels of children.
OrinPage::OrinPage(KxTabCtrl* tabs, KxDeviceManager* deviceManager)
    : PanelPage(kTextOrinTab, tabs), deviceManager_(deviceManager) {
  setText(KxString("Orin"));
  KxGroupBox* group = addGroup(this, kTextAnalogInput, KxRect(10, 71, 136, 51));
  analogInput_[0] = addRadio(group, kTextOrinFirst, KxRect(14, 84, 100, 18));
  analogInput_[1] = addRadio(group, kTextOrinSecond, KxRect(14, 102, 100, 18));
  group = addGroup(this, kTextDigitalInput, KxRect(10, 122, 136, 51));
  digitalInput_[0] = addRadio(group, kTextOrinDigitalFirst, KxRect(14, 135, 100, 18));
  digitalInput_[1] = addRadio(group, kTextOrinDigitalSecond, KxRect(14, 153, 100, 18));
  group = addGroup(this, kTextClock, KxRect(10, 173, 136, 51));
  clock_[0] = addRadio(group, kTextClockOwn, KxRect(14, 186, 100, 18));
  clock_[1] = addRadio(group, kTextOrinSecond, KxRect(14, 204, 100, 18));
  group = addGroup(this, kTextSampleRate, KxRect(148, 224, 130, 51));
  autoFreq_ = addRadio(group, kTextAutomatic, KxRect(152, 237, 60, 18));
  freq_[0] = addRadio(group, kTextRate32000, KxRect(152, 255, 60, 18));
  freq_[1] = addRadio(group, kTextRate32000 + 1, KxRect(215, 237, 60, 18));
  freq_[2] = addRadio(group, kTextRate32000 + 2, KxRect(215, 255, 60, 18));
  const std::int32_t sliderX[] = {152, 180, 219, 247};
  // Sliders 0 and 1 run from 0 to kInputSliderTop and sliders 2 and 3 from 0 to kOutputSliderTop,
  // with left edges taken from sliderX.
  for (std::int32_t i = 0; i < 4; ++i) {
    sliders_[i] = new KxSlider(KxRect(sliderX[i], 95, 28, 85), 0, i < 2 ? kInputSliderTop : kOutputSliderTop,
                               false, kSliderStep);
    addChild(sliders_[i]);
  }
  gangBox_ = addCheck(this, kTextGang, KxRect(168, 197, 92, 20));
  group = addGroup(this, kTextAnalogMix, KxRect(280, 73, 136, 73));
  analogMix_[0] = addCheck(group, kTextOrinFirst, KxRect(284, 86, 120, 20));
  analogMix_[1] = addCheck(group, kTextOrinSecond, KxRect(284, 105, 120, 20));
  analogMix_[2] = addCheck(group, kTextMixThird, KxRect(284, 124, 120, 20));
  group = addGroup(this, kTextDigitalMix, KxRect(280, 151, 136, 73));
  digitalMix_[0] = addCheck(group, kTextOrinFirst, KxRect(284, 164, 120, 20));
  digitalMix_[1] = addCheck(group, kTextOrinSecond, KxRect(284, 183, 120, 20));
  digitalMix_[2] = addCheck(group, kTextMixThird, KxRect(284, 202, 120, 20));
  group = addGroup(this, kTextOutputMix, KxRect(280, 224, 136, 51));
  outmix_[0] = addRadio(group, kTextOutputMixFirst, KxRect(284, 237, 120, 18));
  outmix_[1] = addRadio(group, kTextOutputMixSecond, KxRect(284, 255, 120, 18));
  group = addGroup(this, kTextProfessional, KxRect(10, 224, 136, 51));
  professional_[0] = addRadio(group, kTextConsumerMode, KxRect(14, 237, 100, 18));
  professional_[1] = addRadio(group, kTextProfessionalMode, KxRect(14, 255, 100, 18));
  addChild(new KxStaticText(kTextInput, KxRect(160, 76, 43, 14)));
  addChild(new KxStaticText(kTextOutput, KxRect(220, 76, 52, 14)));
  // The read-outs have no text id; showSettings and moveSlider fill them with decibel strings.
  readouts_[0] = new KxStaticText(0, KxRect(150, 183, 60, 14));
  addChild(readouts_[0]);
  readouts_[1] = new KxStaticText(0, KxRect(219, 183, 58, 14));
  addChild(readouts_[1]);
}

// Maps the volume byte linearly to gain in 3/8 dB steps, with 127 as 0 dB: 127 gives "0.00 dB",
// 135 gives "3.00 dB" and 1 gives "-47.25 dB". Only 0 reads "mute".
KxString OrinPage::decibelText(std::uint8_t volume) {
  if (volume == 0) {
    return KxString("mute");
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f dB", (static_cast<double>(volume) - 127.0) * 3.0 / 8.0);
  return KxString(text);
}

void OrinPage::onVisibilityChanged(bool visible) {
  // Each time the page is shown or hidden, the read-outs go back to the first slider of each pair.
  lastInputSlider_ = 0;
  lastOutputSlider_ = 0;
  // A shown page keeps a live model and takes the current device's only when it has none. A hidden
  // page saves the settings before letting go, so nothing is held while hidden.
  if (visible && model_.expired()) {
    if (UsbAudioDevice* device = deviceManager_->currentDevice()) {
      model_ = device->orinModel();
    }
  } else if (!visible) {
    if (const std::shared_ptr<OrinControlModel> model = model_.lock()) {
      model->saveSettings();
    }
    model_.reset();
  }
  showSettings();
}

void OrinPage::replaceLostModel() {
  // Acts only when the device deleted the model while the page is shown. It re-enters
  // onVisibilityChanged(true) to fetch the current device's model, or none, and redraw.
  if (model_.expired() && isEffectivelyVisible()) {
    onVisibilityChanged(true);
  }
}

void OrinPage::showSettings() {
  const std::shared_ptr<OrinControlModel> model = model_.lock();
  const bool enabled = model != nullptr;
  // Enabling comes first, since showClockDependents later disables four of these controls again;
  // the order matters.
  for (std::int32_t i = 0; i < childCount(); ++i) {
    KxControl* child = childAt(i);
    child->setEnabled(enabled);
    for (std::int32_t k = 0; k < child->childCount(); ++k) {
      child->childAt(k)->setEnabled(enabled);
    }
  }
  // With no model, every control is unchecked, each slider is put at 0 and the read-outs are
  // cleared, so nothing stale stays on a disabled page.
  if (model == nullptr) {
    for (KxRadioButton* button : {analogInput_[0], analogInput_[1], digitalInput_[0], digitalInput_[1],
                                  clock_[0], clock_[1], autoFreq_, freq_[0], freq_[1], freq_[2], outmix_[0],
                                  outmix_[1], professional_[0], professional_[1]}) {
      button->setChecked(false);
    }
    for (KxCheckBox* box : {gangBox_, analogMix_[0], analogMix_[1], analogMix_[2], digitalMix_[0],
                            digitalMix_[1], digitalMix_[2]}) {
      box->setChecked(false);
    }
    for (KxSlider* slider : sliders_) {
      slider->setValue(0);
    }
    readouts_[0]->setText(KxString(""));
    readouts_[1]->setText(KxString(""));
    return;
  }
  OrinSettings& s = model->settings();
  digitalInput_[0]->setChecked(s.InputSrcD == 0);
  digitalInput_[1]->setChecked(s.InputSrcD == 1);
  clock_[0]->setChecked(s.ClockSrc == 0);
  clock_[1]->setChecked(s.ClockSrc == 1);
  outmix_[0]->setChecked(s.Outmix == 0);
  outmix_[1]->setChecked(s.Outmix == 1);
  professional_[0]->setChecked(!s.ProfessionalMode);
  professional_[1]->setChecked(s.ProfessionalMode);
  // A mix box is checked only when its field is exactly 1.
  for (std::int32_t i = 0; i < 3; ++i) {
    analogMix_[i]->setChecked(*mixField(s, true, i) == 1);
    digitalMix_[i]->setChecked(*mixField(s, false, i) == 1);
  }
  gangBox_->setChecked(s.GangMode);
  // showClockDependents runs after the enable loop so that it can disable its controls last. It
  // also resets the analog input buttons and the third mix boxes, overriding the values just set
  // for those boxes.
  showFrequency(*model);
  showClockDependents(*model);
  for (std::int32_t i = 0; i < 4; ++i) {
    sliders_[i]->setValue(*volumeField(s, i));
  }
  // Read-out 0 shows slider lastInputSlider_ (0 or 1) and read-out 1 shows slider 2 plus
  // lastOutputSlider_, the last moved in each pair.
  readouts_[0]->setText(decibelText(*volumeField(s, lastInputSlider_)));
  readouts_[1]->setText(decibelText(*volumeField(s, 2 + lastOutputSlider_)));
}

void OrinPage::showFrequency(OrinControlModel& model) {
  const OrinSettings& s = model.settings();
  // With AutoFreq 1, only the automatic button is checked; with AutoFreq 0 and Freq 1, only
  // freq_[1] is.
  autoFreq_->setChecked(s.AutoFreq == 1);
  for (std::uint32_t i = 0; i < 3; ++i) {
    freq_[i]->setChecked(s.AutoFreq == 0 && s.Freq == i);
  }
}

void OrinPage::showClockDependents(OrinControlModel& model) {
  OrinSettings& s = model.settings();
  // Any ClockSrc other than 1 counts as the own clock. With source 1, the analog input buttons and
  // both third mix boxes are disabled and shown unchecked, while their fields keep their values,
  // so switching back shows them again.
  const bool ownClock = s.ClockSrc != 1;
  for (KxButton* button : {static_cast<KxButton*>(analogInput_[0]), static_cast<KxButton*>(analogInput_[1]),
                           static_cast<KxButton*>(analogMix_[2]), static_cast<KxButton*>(digitalMix_[2])}) {
    button->setEnabled(ownClock);
  }
  analogInput_[0]->setChecked(ownClock && s.InputSrcA == 0);
  analogInput_[1]->setChecked(ownClock && s.InputSrcA == 1);
  analogMix_[2]->setChecked(ownClock && s.AnalogMx2 == 1);
  digitalMix_[2]->setChecked(ownClock && s.DigitalMx2 == 1);
}

void OrinPage::onSliderChanged(KxSlider* slider) {
  const std::shared_ptr<OrinControlModel> model = model_.lock();
  if (model == nullptr) {
    return;
  }
  for (std::int32_t i = 0; i < 4; ++i) {
    if (slider == sliders_[i]) {
      moveSlider(*model, i);
    }
  }
}

void OrinPage::moveSlider(OrinControlModel& model, std::int32_t index) {
  OrinSettings& s = model.settings();
  // Indexes 0 and 1 are inputs and 2 and 3 outputs. The partner flips the low bit, so 3 pairs with
  // 2, and index & 1 records which side of the pair moved for the read-out.
  const bool input = index < 2;
  const std::int32_t partner = index ^ 1;
  const std::int32_t limit = input ? kOrinInputVolumeMax : kOrinOutputVolumeMax;
  (input ? lastInputSlider_ : lastOutputSlider_) = index & 1;
  // The slider's value is clamped to 0 through the model's limit and written back to the slider,
  // so a position past the device's limit snaps back to it.
  const auto value = static_cast<std::uint8_t>(std::clamp<std::int32_t>(sliders_[index]->value(), 0, limit));
  *volumeField(s, index) = value;
  sliders_[index]->setValue(value);
  // With gang on, the partner takes the same value and is sent first; the moved slider itself is
  // sent afterwards.
  if (s.GangMode) {
    *volumeField(s, partner) = value;
    sliders_[partner]->setValue(value);
    model.applyItem(kOrinItemVolume, partner);
  }
  model.applyItem(kOrinItemVolume, index);
  // The input read-out serves indexes 0 and 1 and the output read-out 2 and 3; both show the
  // clamped value.
  readouts_[input ? 0 : 1]->setText(decibelText(value));
}

void OrinPage::onCheckBoxChanged(KxCheckBox* checkBox) {
  const std::shared_ptr<OrinControlModel> model = model_.lock();
  if (model == nullptr) {
    return;
  }
  OrinSettings& s = model->settings();
  // Gang mode only changes the field: no item is sent for it, and it takes effect in moveSlider.
  if (checkBox == gangBox_) {
    s.GangMode = !s.GangMode;
    gangBox_->setChecked(s.GangMode);
    return;
  }
  // A mix box flips its stored field between 0 and 1 instead of reading the box. It sends the
  // matching item with the box's index, then checks the box from the field.
  for (const bool analog : {true, false}) {
    for (std::int32_t i = 0; i < 3; ++i) {
      if (checkBox == (analog ? analogMix_[i] : digitalMix_[i])) {
        std::uint32_t* field = mixField(s, analog, i);
        *field = 1 - *field;
        model->applyItem(analog ? kOrinItemAnalogMix : kOrinItemDigitalMix, i);
        checkBox->setChecked(*field != 0);
      }
    }
  }
}

void OrinPage::onRadioSelected(KxRadioButton* radioButton) {
  if (const std::shared_ptr<OrinControlModel> model = model_.lock()) {
    selectRadio(*model, radioButton);
  }
}

// Each branch sets the field from the button's position in its pair, unchecks the other button
// itself, sends the item with argument 0, and only then checks the clicked button.
void OrinPage::selectRadio(OrinControlModel& model, KxRadioButton* button) {
  OrinSettings& s = model.settings();
  // Two-button choices: the field, the item sent and the buttons.
  struct Pair {
    KxRadioButton* const* buttons;
    std::uint32_t* field;
    int item;
  };
  // These three fields take the index of the chosen button in their pair, so they share one loop.
  const Pair pairs[] = {{outmix_, &s.Outmix, kOrinItemOutmix},
                        {analogInput_, &s.InputSrcA, kOrinItemInputSrcA},
                        {digitalInput_, &s.InputSrcD, kOrinItemInputSrcD}};
  for (const Pair& pair : pairs) {
    for (std::uint32_t v = 0; v < 2; ++v) {
      if (button == pair.buttons[v]) {
        *pair.field = v;
        pair.buttons[1 - v]->setChecked(false);
        model.applyItem(pair.item, 0);
        button->setChecked(true);
        return;
      }
    }
  }
  // Professional mode is a bool and the clock choice has side effects, so both are matched by
  // hand.
  for (std::int32_t v = 0; v < 2; ++v) {
    if (button == professional_[v]) {
      s.ProfessionalMode = v == 1;
      professional_[1 - v]->setChecked(false);
      model.applyItem(kOrinItemProfessionalMode, 0);
      button->setChecked(true);
      return;
    }
    if (button == clock_[v]) {
      s.ClockSrc = static_cast<std::uint32_t>(v);
      // Choosing the clock's second source also forces analog input 1. showClockDependents
      // disables and unchecks the dependent controls before the clock item, and then the forced
      // input, are sent.
      if (v == 1) {
        s.InputSrcA = 1;
      }
      clock_[1 - v]->setChecked(false);
      showClockDependents(model);
      model.applyItem(kOrinItemClockSrc, 0);
      if (v == 1) {
        model.applyItem(kOrinItemInputSrcA, 0);
      }
      button->setChecked(true);
      return;
    }
  }
  // The automatic button toggles rather than sets. When AutoFreq is 1 and Freq is 2, a click turns
  // AutoFreq to 0, and showFrequency then checks freq_[2] instead.
  if (button == autoFreq_) {
    s.AutoFreq = 1 - s.AutoFreq;
    model.applyItem(kOrinItemAutoFreq, 0);
  }
  // A rate button also turns automatic off, so both items are sent.
  for (std::uint32_t v = 0; v < 3; ++v) {
    if (button == freq_[v]) {
      s.Freq = v;
      s.AutoFreq = 0;
      model.applyItem(kOrinItemAutoFreq, 0);
      model.applyItem(kOrinItemFreq, 0);
    }
  }
  // Radios not matched above also reach here and redraw the frequency group unchanged.
  showFrequency(model);
}
