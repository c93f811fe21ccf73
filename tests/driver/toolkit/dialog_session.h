#pragma once

// A dialog run modally on a thread of its own and driven from the test's thread with
// input through the window system (kxtest::WindowInput).
#include <driver/toolkit/modal_dialog.h>
#include <winapi/include/winapi.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <tests/support/window_input.h>
#include <thread>

namespace toolkittest {

class DialogSession {
public:
  // build runs on the dialog's thread, which then runs the dialog modally and deletes it.
  explicit DialogSession(const std::function<KxModalDialog*()>& build);
  ~DialogSession();
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;

  // Read the dialog only while its thread is idle.
  KxModalDialog& dialog() const { return *dialog_; }
  HWND window() const { return window_; }

  // Waits until the dialog's thread has handled all input and painted; false on timeout.
  bool idle();

  // The mouse in the dialog's client coordinates, and keys (kxtest::WindowInput).
  void moveTo(std::int32_t x, std::int32_t y) { input_->moveTo(x, y); }
  void pointTo(std::int32_t x, std::int32_t y) { input_->pointTo(x, y); }
  void press(std::int32_t x, std::int32_t y) { input_->press(x, y); }
  void release(std::int32_t x, std::int32_t y) { input_->release(x, y); }
  void click(std::int32_t x, std::int32_t y) { input_->click(x, y); }
  void keyDown(BYTE virtualKey) { input_->keyDown(virtualKey); }
  void keyUp(BYTE virtualKey) { input_->keyUp(virtualKey); }
  void tap(BYTE virtualKey) { input_->tap(virtualKey); }
  void chord(BYTE modifier, BYTE virtualKey) { input_->chord(modifier, virtualKey); }
  // What the window's close command sends.
  void close();
  // A value for the dialog's onPostedValue (WM_USER + 1).
  void post(std::intptr_t value);
  // Makes another window of the test's thread active, taking activation from the dialog.
  void activateOtherWindow();

  // Waits for runModal to return and answers its result.
  int result();
  bool hasEnded() const { return ended_; }

  // The colour (0x00BBGGRR) of a pixel of the client area as painted.
  COLORREF pixel(std::int32_t x, std::int32_t y) const { return input_->pixel(x, y); }

private:
  void run(const std::function<KxModalDialog*()>& build);

  KxModalDialog* dialog_ = nullptr;
  HWND window_ = nullptr;
  HWND other_ = nullptr;
  DWORD threadId_ = 0;
  std::atomic<bool> ready_{false};
  std::atomic<bool> ended_{false};
  int result_ = 0;
  std::unique_ptr<kxtest::WindowInput> input_;
  // Last: the thread starts while the members above are already initialised.
  std::thread thread_;
};

} // namespace toolkittest
