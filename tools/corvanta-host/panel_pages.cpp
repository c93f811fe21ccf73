#include "panel_pages.h"

#include <algorithm>

namespace {

// The tab control in the dialog, and how far its tabs are drawn inside their share.
constexpr int kTabsLeft = 2;
constexpr int kTabsTop = 46;
constexpr int kTabsWidth = 422;
constexpr int kLabelTop = 8; // the middle of the tab labels' row, below the tab control's top

bool hasPage(const std::vector<PanelPage>& pages, const std::string& name) {
  return std::any_of(pages.begin(), pages.end(), [&](const PanelPage& p) { return p.name == name; });
}

} // namespace

std::vector<PanelPage> panelPages(const std::vector<SurveyedDevice>& devices) {
  std::vector<PanelPage> pages = {{"usb", 0, true}, {"asio", 1, true}, {"about", 2, true}};
  const SurveyedDevice* current = nullptr;
  const auto add = [&](const char* name, bool needed, bool forCurrent) {
    if (needed && !hasPage(pages, name)) {
      pages.push_back({name, static_cast<int>(pages.size()), false});
    }
    if (needed && forCurrent) {
      std::find_if(pages.begin(), pages.end(), [&](const PanelPage& p) { return p.name == name; })->enabled =
          true;
    }
  };
  for (const SurveyedDevice& device : devices) {
    // The driver keeps only the devices it could open; the first of them is in use.
    if (!device.open) {
      continue;
    }
    if (current == nullptr) {
      current = &device;
    }
    const bool inUse = current == &device;
    add("controls", device.mixer, inUse);
    add("orin", device.family == 0 || device.family == 1, inUse);
    add("pyxis", device.family == 2, inUse);
  }
  return pages;
}

TabPoint tabPoint(const PanelPage& page, int pageCount) {
  const int share = kTabsWidth / std::max(pageCount, 1);
  return {kTabsLeft + page.tab * share + share / 2, kTabsTop + kLabelTop};
}
