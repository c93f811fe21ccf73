#pragma once

// The gallery's dialog: every kind of control of the toolkit, in several states, with
// check boxes and radio buttons that behave as an application makes them behave.
#include <driver/toolkit/modal_dialog.h>

#include <memory>

class KxCheckBox;
class KxListBox;
class KxRadioButton;
class KxSlider;

namespace gallery {

// A store with the gallery's texts and its banner picture.
std::unique_ptr<KxResourceStore> makeStore();

class GalleryDialog : public KxModalDialog {
public:
  GalleryDialog(KxResourceStore* store, HWND owner);

  void onCheckBoxChanged(KxCheckBox* checkBox) override;
  void onRadioSelected(KxRadioButton* radioButton) override;

  KxListBox* rateList() const { return rateList_; }
  KxSlider* balance() const { return balance_; }

private:
  void addLabels();
  void addChecks();
  void addRadios();
  void addLists();
  void addMixer();
  void addButtons();

  KxRadioButton* radios_[3] = {};
  KxListBox* rateList_ = nullptr;
  KxSlider* balance_ = nullptr;
};

} // namespace gallery
