#pragma once

// The driver on a host thread of its own, as a host runs it: created and initialised there,
// its control panel opened there with the modal loop running, while the test drives the
// dialog with hardware input injected into the emulated window system and looks at it
// through work run on that thread.
#include <driver/host/asio_driver.h>
#include <driver/panel/control_panel_dialog.h>
#include <winapi/include/winapi.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <tests/driver/host/make_driver.h>
#include <thread>

namespace paneltest {

class PanelSession {
public:
  PanelSession();
  ~PanelSession();
  PanelSession(const PanelSession&) = delete;
  PanelSession& operator=(const PanelSession&) = delete;

  // Runs work on the host thread, also while the dialog's modal loop runs there, and waits.
  void run(const std::function<void()>& work);
  AsioDriver& driver() { return *driver_; }

  // Opens the control panel as a host does; true once the dialog is shown and idle.
  bool open();
  // Waits for controlPanel to return and answers its result.
  ASIOError result();
  bool isOpen() const { return open_; }
  HWND window() const { return window_; }
  // Read only inside run, or while the host thread is idle.
  ControlPanelDialog& dialog() { return *dialog_; }

  bool idle();
  void click(std::int32_t x, std::int32_t y);
  void tap(BYTE virtualKey, int times = 1);
  // Clicks the list box at (x, y) for the focus, then moves its choice by steps.
  void chooseInList(std::int32_t x, std::int32_t y, int steps);
  // The tab with this index, by clicking its label.
  void chooseTab(std::int32_t index);
  void pressOk();
  void closeByWindow();
  // The dialog's client area as a PNG file.
  bool snapshot(const std::string& hostPath);

private:
  static LRESULT CALLBACK runnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void hostLoop();

  HWND runner_ = nullptr;
  DWORD threadId_ = 0;
  std::atomic<bool> ready_{false};
  std::atomic<bool> open_{false};
  std::atomic<bool> returned_{false};
  ASIOError result_ = ASE_OK;
  HWND window_ = nullptr;
  ControlPanelDialog* dialog_ = nullptr;
  kxtest::DriverPtr driver_{nullptr, [](AsioDriver*) {}};
  std::thread thread_;
};

} // namespace paneltest
