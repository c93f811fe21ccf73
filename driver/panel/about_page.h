#pragma once

#include <driver/panel/panel_page.h>

// Who made the driver: one multi-line text.
class AboutPage : public PanelPage {
public:
  explicit AboutPage(KxTabCtrl* tabs);
};
