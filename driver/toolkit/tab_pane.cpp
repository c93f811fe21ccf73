/*
 * Makes a page the size of the tab control and appends it there.
 */
#include <driver/toolkit/tab_ctrl.h>
#include <driver/toolkit/tab_pane.h>

KxTabPane::KxTabPane(std::int32_t textId, KxTabCtrl* tabCtrl) : KxControl(textId, tabCtrl->bounds()) {
  tabCtrl->adoptPane(this);
}
