/*
 * Builds the Pyxis page: an input source list, two mute boxes, a gang box and four volume sliders
 * ordered input left, input right, output left, output right, as pathOf and sideOf decode. It
 * holds the device's control model weakly, taking it when the page is shown and saving and
 * dropping it when hidden. Each handler locks the model for the call. Handlers pass one change to
 * the model, then redraw from what the model reports rather than from the controls.
 */
#include <driver/device/device_manager.h>
#include <driver/device/usb_audio_device.h>
#include <driver/models/pyxis_control_model.h>
#include <driver/panel/panel_texts.h>
#include <driver/panel/pyxis_page.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/static_text.h>

#include <cstdio>

namespace {

// Input numbers are list rows plus one, so row 0, the line connector, is input 1; only that input
// has adjustable input volumes.
constexpr std::int32_t kLineInput = 1;

// The device's volume words are 1/256 dB; the sliders move in whole decibels.
std::int16_t decibels(std::int32_t word) {
  // The low 16 bits are read as signed and then shifted, so 0xFD00 gives -3 dB and 0x1B00 gives
  // 27.
  return static_cast<std::int16_t>(static_cast<std::int16_t>(word) >> 8);
}

std::uint32_t volumeWord(std::int16_t position) {
  // The position is multiplied by 256 and kept as 16 bits, so -3 becomes 0xFD00 (64768); this is
  // the inverse of decibels.
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(position * 256));
}

KxString decibelText(std::int16_t position) {
  char text[16];
  std::snprintf(text, sizeof text, "%d dB", static_cast<int>(position));
  return KxString(text);
}

// Sliders 0 and 1 are the input path and 2 and 3 the output path; even indexes are left, odd
// right.
PyxisPath pathOf(std::int32_t index) { return index < 2 ? PyxisPath::Input : PyxisPath::Output; }

PyxisSide sideOf(std::int32_t index) { return (index & 1) == 0 ? PyxisSide::Left : PyxisSide::Right; }

} // namespace

PyxisPage::PyxisPage(KxTabCtrl* tabs, KxDeviceManager* deviceManager)
    : PanelPage(kTextPyxisTab, tabs), deviceManager_(deviceManager) {
  inputList_ = new KxListBox(KxRect(95, 72, 161, 20));
  for (const char* item : {"Line connector", "S/PDIF interface", "Digital audio connector"}) {
    inputList_->addItem(KxString(item));
  }
  addChild(inputList_);
  addChild(new KxStaticText(kTextPyxisInput, KxRect(9, 73, 83, 18)));
  const std::int32_t sliderX[] = {31, 65, 114, 148};
  for (std::int32_t i = 0; i < 4; ++i) {
    // Input sliders start at -3 to 27 dB in steps of 3 and output sliders at -60 to 0 in steps of
    // 6; showVolumes replaces these with the model's ranges.
    const bool input = i < 2;
    sliders_[i] = new KxSlider(KxRect(sliderX[i], 130, 32, 105), static_cast<std::int16_t>(input ? -3 : -60),
                               static_cast<std::int16_t>(input ? 27 : 0), false, input ? 3 : 6);
    addChild(sliders_[i]);
  }
  addChild(new KxStaticText(kTextInput, KxRect(43, 95, 43, 14)));
  inputMute_ = new KxCheckBox(kTextMute, KxRect(39, 110, 50, 18));
  addChild(inputMute_);
  outputMute_ = new KxCheckBox(kTextMute, KxRect(121, 110, 50, 18));
  addChild(outputMute_);
  inputReadout_ = new KxStaticText(0, KxRect(38, 237, 52, 14));
  addChild(inputReadout_);
  outputReadout_ = new KxStaticText(0, KxRect(121, 237, 52, 14));
  addChild(outputReadout_);
  addChild(new KxStaticText(kTextOutput, KxRect(120, 95, 52, 14)));
  gangBox_ = new KxCheckBox(kTextGang, KxRect(64, 255, 92, 18));
  addChild(gangBox_);
}

// Reruns the visibility handler with the current visibility, so a shown page takes the current
// device's model and a hidden one redraws disabled.
void PyxisPage::dropModel() {
  model_.reset();
  onVisibilityChanged(isEffectivelyVisible());
}

void PyxisPage::onVisibilityChanged(bool visible) {
  if (visible && model_.expired()) {
    if (UsbAudioDevice* device = deviceManager_->currentDevice()) {
      model_ = device->pyxisModel();
    }
  } else if (!visible) {
    if (const std::shared_ptr<PyxisControlModel> model = model_.lock()) {
      model->saveSettings();
    }
    model_.reset();
  }
  showModel();
}

void PyxisPage::showModel() {
  const std::shared_ptr<PyxisControlModel> model = model_.lock();
  const bool enabled = model != nullptr;
  // Controls are enabled first, because showInput then disables the input sliders again unless the
  // line input is chosen.
  inputList_->setEnabled(enabled);
  for (KxSlider* slider : sliders_) {
    slider->setEnabled(enabled);
  }
  inputMute_->setEnabled(enabled);
  outputMute_->setEnabled(enabled);
  gangBox_->setEnabled(enabled);
  showInput(model.get());
  showMutes(model.get());
  showVolumes(model.get());
  if (model != nullptr) {
    gangBox_->setChecked(model->gang());
  }
}

void PyxisPage::showInput(const PyxisControlModel* model) {
  if (model == nullptr) {
    inputList_->select(-1);
    return;
  }
  // Input n selects row n - 1.
  inputList_->select(model->currentInput() - 1);
  const bool line = model->currentInput() == kLineInput;
  sliders_[kInputLeft]->setEnabled(line);
  sliders_[kInputRight]->setEnabled(line);
}

void PyxisPage::showMutes(const PyxisControlModel* model) {
  inputMute_->setChecked(model != nullptr && model->inputMuted());
  outputMute_->setChecked(model != nullptr && model->outputMuted());
}

void PyxisPage::showVolumes(const PyxisControlModel* model) {
  for (std::int32_t i = 0; i < 4; ++i) {
    KxSlider* slider = sliders_[i];
    if (model == nullptr) {
      slider->setValue(0);
      continue;
    }
    const PyxisPath path = pathOf(i);
    const PyxisSide side = sideOf(i);
    if (path == PyxisPath::Input && model->currentInput() != kLineInput) {
      // Refused by the slider, so its range stays; only the position goes to 0.
      slider->setRange(0, 0);
      slider->setValue(0);
      continue;
    }
    // Each slider takes the model's range and volume, converted from 1/256 dB words to whole
    // decibels.
    slider->setRange(decibels(model->volumeMin(path, side)), decibels(model->volumeMax(path, side)));
    slider->setValue(decibels(static_cast<std::int32_t>(model->volume(path, side))));
  }
  // The read-outs show the left slider of each pair; onSliderChanged then overrides one of them
  // with the slider that moved.
  inputReadout_->setText(decibelText(sliders_[kInputLeft]->value()));
  outputReadout_->setText(decibelText(sliders_[kOutputLeft]->value()));
}

void PyxisPage::onSliderChanged(KxSlider* slider) {
  const std::shared_ptr<PyxisControlModel> model = model_.lock();
  if (model == nullptr) {
    return;
  }
  for (std::int32_t i = 0; i < 4; ++i) {
    if (slider != sliders_[i]) {
      continue;
    }
    const std::int16_t position = slider->value();
    // Gang mirroring follows the box's current check; the partner flips the low bit, so input
    // right (1) mirrors to input left (0).
    model->setVolume(pathOf(i), sideOf(i), volumeWord(position));
    if (gangBox_->isChecked()) {
      const std::int32_t partner = i ^ 1;
      sliders_[partner]->setValue(position);
      model->setVolume(pathOf(partner), sideOf(partner), volumeWord(position));
    }
    // Redrawing from the model snaps every slider to what the model now reports, and the read-out
    // then shows the moved slider's resulting position.
    showVolumes(model.get());
    (i < 2 ? inputReadout_ : outputReadout_)->setText(decibelText(slider->value()));
    return;
  }
}

void PyxisPage::onListSelectionChanged(KxListBox* listBox) {
  const std::shared_ptr<PyxisControlModel> model = model_.lock();
  if (model == nullptr || listBox != inputList_) {
    return;
  }
  // Row 0 becomes input 1, and the input, mutes and volumes are all redrawn from the model
  // afterwards.
  model->selectInput(inputList_->selectedIndex() + 1);
  showInput(model.get());
  showMutes(model.get());
  showVolumes(model.get());
}

void PyxisPage::onCheckBoxChanged(KxCheckBox* checkBox) {
  const std::shared_ptr<PyxisControlModel> model = model_.lock();
  if (model == nullptr) {
    return;
  }
  // Each box is set again from what the model reports after the change, rather than left as
  // clicked.
  if (checkBox == inputMute_) {
    model->setInputMute(!inputMute_->isChecked());
    showMutes(model.get());
  } else if (checkBox == outputMute_) {
    model->setOutputMute(!outputMute_->isChecked());
    showMutes(model.get());
  } else if (checkBox == gangBox_) {
    model->setGang(!gangBox_->isChecked());
    gangBox_->setChecked(model->gang());
  }
}
