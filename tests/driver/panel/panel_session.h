#pragma once

// The driver on a host thread of its own, as a host runs it: created and initialised there,
// its control panel opened there with the modal loop running, while the test drives the
// dialog with a user's input through the window system (kxtest::WindowInput) and looks at it
// through work run on that thread. The message boxes the host thread shows are recorded and
// answered OK (kxtest::shownMessageBoxes).
#include <driver/host/asio_driver.h>
#include <driver/panel/control_panel_dialog.h>
#include <winapi/include/winapi.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tests/driver/host/make_driver.h>
#include <tests/support/window_input.h>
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

  // Waits until the host thread has handled all input and painted; false on timeout.
  bool idle();
  // The left button in the dialog's client coordinates; each step handled before the answer.
  void click(std::int32_t x, std::int32_t y);
  void press(std::int32_t x, std::int32_t y);
  void release(std::int32_t x, std::int32_t y);
  void drag(POINT from, POINT to);
  // Whether a window of the host thread holds the mouse capture.
  bool capturing();
  void tap(BYTE virtualKey, int times = 1);
  // Clicks the list box at (x, y) for the focus, then moves its choice by steps.
  void chooseInList(std::int32_t x, std::int32_t y, int steps);
  // The tab with this index, by clicking its label.
  void chooseTab(std::int32_t index);
  void pressOk();
  void closeByWindow();
#if !defined(_WIN32)
  // The dialog with its frame as a PNG file, from the emulated screen.
  bool snapshot(const std::string& hostPath);
#endif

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
  std::unique_ptr<kxtest::WindowInput> input_;
  kxtest::DriverPtr driver_{nullptr, [](AsioDriver*) {}};
  std::thread thread_;
};

} // namespace paneltest
