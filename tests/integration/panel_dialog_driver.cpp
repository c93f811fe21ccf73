// Plays the user at the driver's control panel on Windows (under Wine with an X server): it
// waits for the dialog a host opened, checks its size, saves a picture of it (BMP) and
// closes it with a mouse click on its OK button, through the system's input queue.
//
//   panel-dialog-driver PICTURE.bmp
//
// Exit code 0 when the dialog appeared, was pictured and closed; otherwise the step that
// failed is printed.
#include <winapi/include/winapi.h>

#include "desktop.h"

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kWaitMs = 60000;
constexpr const char* kCaptionPrefix = "Corvanta Control Panel";
// The dialog's client area and its OK button's middle in it.
constexpr LONG kClientWidth = 424;
constexpr LONG kClientHeight = 312;
constexpr POINT kOkButton{352 + 35, 288 + 10};

int fail(const std::string& what) {
  std::printf("panel driver: FAILED: %s\n", what.c_str());
  return 1;
}

BOOL CALLBACK matchPanel(HWND window, LPARAM found) {
  char caption[256] = {};
  GetWindowTextA(window, caption, sizeof caption);
  if (IsWindowVisible(window) && std::string(caption).rfind(kCaptionPrefix, 0) == 0) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

HWND waitForPanel() {
  for (const DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(100)) {
    HWND found = nullptr;
    EnumWindows(matchPanel, reinterpret_cast<LPARAM>(&found));
    if (found != nullptr) {
      Sleep(500); // let it finish painting
      return found;
    }
  }
  return nullptr;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: panel-dialog-driver PICTURE.bmp\n");
    return 2;
  }
  HWND panel = waitForPanel();
  if (panel == nullptr) {
    return fail("no control panel appeared");
  }
  char caption[256] = {};
  GetWindowTextA(panel, caption, sizeof caption);
  RECT client{};
  GetClientRect(panel, &client);
  std::printf("panel driver: \"%s\", client area %ld x %ld\n", caption, client.right, client.bottom);
  if (client.right != kClientWidth || client.bottom != kClientHeight) {
    return fail("the client area is not 424 x 312");
  }
  if (!desktop::saveBmp(panel, argv[1])) {
    return fail(std::string("cannot write ") + argv[1]);
  }
  POINT ok = kOkButton;
  ClientToScreen(panel, &ok);
  if (!desktop::click(panel, ok)) {
    return fail("the click on OK was not taken");
  }
  for (const DWORD start = GetTickCount(); IsWindow(panel) && IsWindowVisible(panel); Sleep(50)) {
    if (GetTickCount() - start > kWaitMs) {
      return fail("the control panel did not close on OK");
    }
  }
  std::printf("panel driver: clicked OK, the control panel closed\n");
  return 0;
}
