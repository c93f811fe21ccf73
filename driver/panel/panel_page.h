#pragma once

#include <driver/toolkit/tab_pane.h>

#include <cstdint>

class KxTabCtrl;

// A page of the control panel: a tab pane that hears of the dialog's device news.
class PanelPage : public KxTabPane {
public:
  PanelPage(std::int32_t textId, KxTabCtrl* tabs) : KxTabPane(textId, tabs) {}

  // A device arrived or was removed while the dialog is open.
  virtual void deviceArrived() {}
  // The current device changed, or the dialog is being built.
  virtual void deviceSelected() {}
};
