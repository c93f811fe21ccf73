#pragma once

// The user in front of the control panel on the emulated window system (Linux): from a
// thread of its own it waits for the dialog on the host's thread, takes a picture of each
// page it can reach, plays an input script against it and sees that it closes.
#include <winapi/include/emu/input_script.h>
#include <winapi/include/winapi.h>

#include "panel_pages.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

struct PanelPlan {
  std::string script;                  // the script's text; empty: none
  std::vector<kxemu::InputStep> steps; // the script, as checked before the panel opened
  std::string pngPrefix;               // pictures of the pages as PREFIX-NAME.png; empty: none
  std::vector<PanelPage> pages;
};

struct PanelPlayed {
  bool ok = true;
  std::string error;         // what went wrong
  int line = 0;              // the script's line it went wrong at; 0: none
  bool closedByTool = false; // the script left the dialog open and the tool closed its window
  std::vector<std::string> pictures;
};

class PanelPlayer {
public:
  // Starts at once; `done` is posted to the host window when the player has finished.
  PanelPlayer(const PanelPlan& plan, HWND hostWindow, UINT done, const std::atomic<bool>& panelReturned);
  PanelPlayer(const PanelPlayer&) = delete;
  PanelPlayer& operator=(const PanelPlayer&) = delete;
  ~PanelPlayer();

  // Waits for the player to finish.
  const PanelPlayed& result();

private:
  void play();
  HWND waitForDialog() const;
  bool picturePages(HWND dialog);
  void notePictures(const kxemu::InputScriptResult& run);

  PanelPlan plan_;
  HWND hostWindow_;
  UINT done_;
  const std::atomic<bool>& panelReturned_;
  PanelPlayed played_;
  std::thread thread_;
};
