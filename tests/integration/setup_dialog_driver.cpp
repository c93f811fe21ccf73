// Drives the setup program's real dialogs on Windows (under Wine with an X server) the way a
// user does: it finds the windows, checks what they show, and clicks with the mouse through
// the system's input queue. With a folder as second argument it saves a picture of each step
// there (BMP).
//
//   setup-dialog-driver install [PICTURES]    accept, install, confirm, exit
//   setup-dialog-driver uninstall [PICTURES]  confirm the question, exit at the end
//
// Exit code 0 when every step saw what it expected; otherwise the step that failed is printed.
#include <setup/resources/resource_ids.h>
#include <winapi/include/winapi.h>

#include "desktop.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kWaitMs = 60000;
std::string pictures;
int pictureCount = 0;

[[noreturn]] void fail(const std::string& what) {
  std::printf("driver: FAILED: %s\n", what.c_str());
  std::fflush(stdout);
  ExitProcess(1);
}

void note(const std::string& what) {
  std::printf("driver: %s\n", what.c_str());
  std::fflush(stdout);
}

std::string textOf(HWND window) {
  char buffer[4096] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

std::string classOf(HWND window) {
  char buffer[256] = {};
  GetClassNameA(window, buffer, sizeof buffer);
  return buffer;
}

struct Search {
  std::string captionPrefix;
  std::string textPart; // for message boxes: a part of the message
  int controlId = 0;    // for dialogs: a control it has
  HWND found = nullptr;
};

std::string messageOf(HWND box) {
  std::string message;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM parameter) -> BOOL {
        if (classOf(child) == "Static" && GetDlgCtrlID(child) != 0 && !textOf(child).empty()) {
          *reinterpret_cast<std::string*>(parameter) += textOf(child);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&message));
  return message;
}

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  if (!IsWindowVisible(window) || classOf(window) != "#32770" ||
      textOf(window).rfind(search->captionPrefix, 0) != 0) {
    return TRUE;
  }
  if (search->controlId != 0 && GetDlgItem(window, search->controlId) == nullptr) {
    return TRUE;
  }
  if (!search->textPart.empty() && messageOf(window).find(search->textPart) == std::string::npos) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

HWND waitFor(Search search, const std::string& what) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kWaitMs) {
    search.found = nullptr;
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      Sleep(300); // let it finish painting
      return search.found;
    }
    Sleep(100);
  }
  fail("no " + what + " appeared");
}

HWND waitForDialog(const char* captionPrefix, int controlId) {
  return waitFor(Search{captionPrefix, "", controlId, nullptr},
                 std::string("dialog \"") + captionPrefix + "\"");
}

HWND waitForBox(const char* textPart) {
  return waitFor(Search{"ferrowave Setup", textPart, 0, nullptr},
                 std::string("message box \"") + textPart + "\"");
}

void waitUntil(const std::string& what, bool (*condition)(HWND, int), HWND window, int id) {
  const DWORD start = GetTickCount();
  while (!condition(window, id)) {
    if (GetTickCount() - start > kWaitMs) {
      fail(what);
    }
    Sleep(50);
  }
}

void savePicture(HWND window, const char* step) {
  if (pictures.empty()) {
    return;
  }
  char name[MAX_PATH];
  std::snprintf(name, sizeof name, "%s\\%02d-%s.bmp", pictures.c_str(), ++pictureCount, step);
  desktop::saveBmp(window, name);
}

// A left click in the middle of the control, through the input queue.
void click(HWND dialog, int id, const char* what) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr || !IsWindowVisible(control) || !IsWindowEnabled(control)) {
    fail(std::string(what) + " cannot be clicked: missing, hidden or disabled");
  }
  RECT r{};
  GetWindowRect(control, &r);
  if (!desktop::click(dialog, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2})) {
    fail(std::string("the click on ") + what + " was not taken");
  }
  note(std::string("clicked ") + what);
}

bool enabledControl(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
bool visibleControl(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
bool gone(HWND window, int) { return IsWindow(window) == FALSE || IsWindowVisible(window) == FALSE; }

void expectText(HWND dialog, int id, const char* expected) {
  const std::string shown = textOf(GetDlgItem(dialog, id));
  if (shown.find(expected) == std::string::npos) {
    fail("control " + std::to_string(id) + " shows \"" + shown + "\", not \"" + expected + "\"");
  }
  note("control " + std::to_string(id) + ": " + shown);
}

void install() {
  HWND dialog = waitForDialog("ferrowave Setup ", IDC_INSTALL);
  note("dialog \"" + textOf(dialog) + "\"");
  savePicture(dialog, "agreement");
  if (enabledControl(dialog, IDC_INSTALL)) {
    fail("Install is enabled before the agreement was accepted");
  }
  if (!visibleControl(dialog, IDC_PICTURE)) {
    fail("the edition picture is not shown");
  }
  click(dialog, IDC_ACCEPT, "I accept the agreement");
  waitUntil("Install was not enabled by accepting", enabledControl, dialog, IDC_INSTALL);
  savePicture(dialog, "accepted");
  click(dialog, IDC_INSTALL, "Install");
  HWND box = waitForBox("The Setup was successful.");
  note("message box: " + messageOf(box));
  savePicture(box, "success");
  click(box, IDOK, "OK");
  waitUntil("the final message was not shown", visibleControl, dialog, IDC_MESSAGE);
  // Whether a reboot is asked for depends on the system's driver database (Wine has none to
  // rebuild): either end state is a finished setup, and Exit (or Reboot later) closes it.
  const bool reboot = visibleControl(dialog, IDC_REBOOT);
  expectText(dialog, IDC_MESSAGE,
             reboot ? "To finish the installation it is necessary to reboot." : "Setup has finished.");
  savePicture(dialog, "finished");
  click(dialog, IDC_EXIT, reboot ? "Reboot later" : "Exit");
  waitUntil("the dialog did not close", gone, dialog, 0);
  note("setup dialog closed");
}

void uninstall() {
  HWND box = waitForBox("This program will remove the Qel - Corvanta drivers from your system.");
  note("message box: " + messageOf(box));
  savePicture(box, "question");
  click(box, IDYES, "Yes");
  HWND dialog = waitForDialog("ferrowave Uninstaller", IDC_UNINSTALL_EXIT);
  waitUntil("the uninstaller did not finish", visibleControl, dialog, IDC_UNINSTALL_MESSAGE);
  expectText(dialog, IDC_UNINSTALL_MESSAGE, "The driver files were successfully removed.");
  savePicture(dialog, "removed");
  click(dialog, IDC_UNINSTALL_EXIT, visibleControl(dialog, IDC_REBOOT) ? "Reboot later" : "Exit");
  waitUntil("the uninstaller did not close", gone, dialog, 0);
  note("uninstaller closed");
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: setup-dialog-driver install|uninstall [PICTURE_FOLDER]\n");
    return 2;
  }
  if (argc > 2) {
    pictures = argv[2];
  }
  if (std::strcmp(argv[1], "install") == 0) {
    install();
  } else if (std::strcmp(argv[1], "uninstall") == 0) {
    uninstall();
  } else {
    std::printf("usage: setup-dialog-driver install|uninstall [PICTURE_FOLDER]\n");
    return 2;
  }
  return 0;
}
