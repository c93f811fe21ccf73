#pragma once

// The control panel's pages as the driver builds them for the devices present: the three it
// always has, then a Controls, an Orin and a Pyxis page in the order the devices bring them,
// each enabled only for the device in use (the first one that opens). The tab strip shares its
// width equally among the pages.
#include "device_survey.h"

#include <string>
#include <vector>

struct PanelPage {
  std::string name; // usb, asio, about, controls, orin, pyxis
  int tab = 0;
  bool enabled = false;
};

std::vector<PanelPage> panelPages(const std::vector<SurveyedDevice>& devices);

// A point in the dialog's client area on the page's tab.
struct TabPoint {
  int x = 0;
  int y = 0;
};
TabPoint tabPoint(const PanelPage& page, int pageCount);
