// Pictures of every control panel page, as a user sees them on the emulated window system:
// a fresh system with a mixer device, an Orin device and a Pyxis device; each page's tab
// chosen, with the device that brings it in use, and the dialog with its frame written as
// PNG. Usage: panel-pictures PREFIX (writes PREFIX-usb.png, PREFIX-asio.png, ...).
#include <devsim/include/devsim.h>
#include <winapi/include/emu/kxemu.h>

#include "panel_session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Shot {
  const char* name;
  std::int32_t device; // the device list's item in use
  std::int32_t tab;
};

// Devices in list order: the mixer device, the Orin device, the Pyxis device. The optional
// pages follow the device list: Controls, Orin, Pyxis.
constexpr Shot kShots[] = {{"usb", 0, 0},      {"asio", 0, 1}, {"about", 0, 2},
                           {"controls", 0, 3}, {"orin", 1, 4}, {"pyxis", 2, 5}};
constexpr POINT kDeviceList{150, 85};

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: panel-pictures PREFIX\n");
    return 2;
  }
  const std::string prefix = argv[1];
  char pattern[] = "/tmp/corvanta-pictures-root-XXXXXX";
  const std::string root = mkdtemp(pattern);
  kxemu::setSystemRoot(root);
  devsim::reset();
  devsim::setClockMode(devsim::ClockMode::Stepped);
  for (const char* profile : {"mixer", "orin-unit4", "pyxis-1"}) {
    devsim::plug(profile);
  }
  int failures = 0;
  {
    paneltest::PanelSession session;
    std::int32_t device = 0;
    for (const Shot& shot : kShots) {
      if (!session.isOpen() && !session.open()) {
        std::fprintf(stderr, "the control panel did not open\n");
        return 1;
      }
      if (shot.device != device) {
        session.chooseTab(0);
        session.chooseInList(kDeviceList.x, kDeviceList.y, shot.device - device);
        device = shot.device;
      }
      session.chooseTab(shot.tab);
      const std::string path = prefix + "-" + shot.name + ".png";
      if (!session.snapshot(path)) {
        std::fprintf(stderr, "%s: not written\n", path.c_str());
        ++failures;
      } else {
        std::printf("%s\n", path.c_str());
      }
    }
    session.pressOk();
    session.result();
  }
  devsim::reset();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return failures == 0 ? 0 : 1;
}
