/*
 * Declares the USB tab of the control panel, which holds the chosen device, configuration, rate,
 * width and channel counts. Its two tables record which channel counts each rate and width offer
 * in the current configuration, and the private helpers rebuild the tables and then the controls
 * from them. Zero rates, widths and counts and a configuration of -1 mean unset and are filled
 * from the device's reported format.
 */
#pragma once

#include <driver/panel/panel_page.h>

#include <cstdint>

class ControlPanelDialog;
class KxCheckBox;
class KxDeviceManager;
class KxGroupBox;
class KxListBox;
class KxRadioButton;
class KxStaticText;

// The device in use, its configuration, sample rate, sample width and the channels of both
// directions. It offers only what the device's descriptors allow; the driver applies the
// choice after the dialog closes.
class UsbPage : public PanelPage {
public:
  // Lines the resolution note is split over.
  static constexpr std::int32_t kNoteLines = 6;

  UsbPage(KxTabCtrl* tabs, KxDeviceManager* deviceManager, ControlPanelDialog* dialog);

  // Unlike deviceSelected, an arriving device keeps the current choice.
  void deviceArrived() override { refreshAvailability(); }
  void deviceSelected() override;
  void onVisibilityChanged(bool visible) override;
  void onListSelectionChanged(KxListBox* listBox) override;
  void onCheckBoxChanged(KxCheckBox* checkBox) override;
  void onRadioSelected(KxRadioButton* radioButton) override;

  // The choice as the driver reads it: channel counts are 0 for a direction not used.
  std::int32_t rate() const { return rate_; }
  std::int32_t bits() const { return bits_; }
  // The stored count survives switching a direction off, so switching it back on restores it.
  std::int32_t outputChannels() const { return outputOn_ ? outputChannels_ : 0; }
  std::int32_t inputChannels() const { return inputOn_ ? inputChannels_ : 0; }
  std::int32_t configuration() const { return configuration_; }
  // "Normal + MME" streams 44100 Hz at 16 bits.
  void chooseMmeFormat();

  // Rebuilds every control from the current device, keeping set values and correcting them to
  // offered ones.
  void refreshAvailability();

  KxListBox* deviceList() const { return deviceList_; }
  KxListBox* outputList() const { return outputList_; }
  KxListBox* inputList() const { return inputList_; }
  KxListBox* configurationList() const { return configurationList_; }
  KxCheckBox* outputBox() const { return outputBox_; }
  KxCheckBox* inputBox() const { return inputBox_; }
  KxStaticText* outputLabel() const { return outputLabel_; }
  KxStaticText* inputLabel() const { return inputLabel_; }
  KxRadioButton* rateButton(std::int32_t index) const { return rateButtons_[index]; }
  KxRadioButton* widthButton(std::int32_t index) const { return widthButtons_[index]; }
  KxStaticText* noteLine(std::int32_t index) const { return noteLines_[index]; }

private:
  void fillDeviceList();
  void refreshChannelLists();
  void findAvailability(bool& any44100, bool& any16Bits);
  void completeChoice(bool mme);
  // Takes a table of exactly 5 x 4 x 8, so only outputTable_ or inputTable_ fits.
  bool available(const bool (&table)[5][4][8], std::int32_t channels) const;
  void toggleDirection(bool output);

  // 0 means unset; refreshAvailability then takes it from the reported format.
  std::int32_t rate_ = 0;
  std::int32_t bits_ = 0;
  std::int32_t outputChannels_ = 0;
  std::int32_t inputChannels_ = 0;
  // Kept apart from the counts so switching a direction off does not lose its count.
  bool outputOn_ = false;
  bool inputOn_ = false;
  // Zero-based index into the configuration list; -1 means take the reported configuration.
  std::int32_t configuration_ = -1;
  KxStaticText* deviceLabel_ = nullptr;
  KxListBox* deviceList_ = nullptr;
  KxCheckBox* outputBox_ = nullptr;
  KxStaticText* outputLabel_ = nullptr;
  KxListBox* outputList_ = nullptr;
  KxListBox* configurationList_ = nullptr;
  KxCheckBox* inputBox_ = nullptr;
  KxStaticText* inputLabel_ = nullptr;
  KxListBox* inputList_ = nullptr;
  KxGroupBox* rateGroup_ = nullptr;
  // Index i matches kRates[i] and the tables' first index.
  KxRadioButton* rateButtons_[5] = {};
  KxGroupBox* widthGroup_ = nullptr;
  // Index i matches kWidths[i] and the tables' second index.
  KxRadioButton* widthButtons_[4] = {};
  KxStaticText* noteLines_[kNoteLines] = {};
  // Supplies the ASIO page and resolution that refreshAvailability reads.
  ControlPanelDialog* dialog_;
  KxDeviceManager* deviceManager_;
  // [rate index][width index][channels - 1]
  bool outputTable_[5][4][8] = {};
  bool inputTable_[5][4][8] = {};
};
