#pragma once

#include <driver/panel/panel_page.h>

#include <cstdint>

class ControlPanelDialog;
class DriverSettings;
class KxCheckBox;
class KxGroupBox;
class KxListBox;
class KxRadioButton;
class KxStaticText;

// The driver-level settings: resolution, dithering, byte swap, the host process's priority
// and the latency mode with the latencies it gives. Dithering and the priority apply at
// once; the rest is collected for the driver to apply when the dialog closes.
class AsioPage : public PanelPage {
public:
  AsioPage(ControlPanelDialog* dialog, KxTabCtrl* tabs, DriverSettings* driver);

  void onListSelectionChanged(KxListBox* listBox) override;
  void onCheckBoxChanged(KxCheckBox* checkBox) override;
  void onRadioSelected(KxRadioButton* radioButton) override;

  std::int32_t resolution() const { return resolution_; }
  std::int32_t performanceMode() const { return performanceMode_; }
  bool swapBytes() const { return swapBytes_; }
  bool mmeAllowed() const { return mmeAllowed_; }
  // Set by the USB page from what the current device offers; a mode the device cannot run
  // falls back to the normal one.
  void setMmeAllowed(bool allowed);

  void refresh();

  KxListBox* latencyList() const { return latencyList_; }
  KxListBox* priorityList() const { return priorityList_; }
  KxCheckBox* ditherBox() const { return ditherBox_; }
  KxCheckBox* swapBox() const { return swapBox_; }
  KxRadioButton* resolutionButton(std::int32_t index) const { return radios_[index]; }
  KxStaticText* outputLatencyText() const { return outputLatencyText_; }
  KxStaticText* inputLatencyText() const { return inputLatencyText_; }

private:
  void syncPriority();

  bool mmeAllowed_ = true;
  std::int32_t performanceMode_ = 4;
  bool swapBytes_ = false;
  KxGroupBox* resolutionGroup_ = nullptr;
  KxRadioButton* radios_[3] = {};
  KxCheckBox* ditherBox_ = nullptr;
  KxCheckBox* swapBox_ = nullptr;
  KxGroupBox* latencyGroup_ = nullptr;
  KxListBox* latencyList_ = nullptr;
  KxListBox* priorityList_ = nullptr;
  KxStaticText* priorityLabel_ = nullptr;
  KxStaticText* outputLatencyText_ = nullptr;
  KxStaticText* inputLatencyText_ = nullptr;
  DriverSettings* driver_;
  ControlPanelDialog* dialog_;
  std::int32_t resolution_ = 16;
};
