#pragma once

// A dialog run modally on a thread of its own and driven from the test's thread with
// input through the window system: hardware input injected into the emulated system on
// Linux, posted input messages on Windows (Wine), where a message hook on the dialog's
// thread keeps its key state and tells when the posted input has been handled.
#include <driver/toolkit/modal_dialog.h>
#include <winapi/include/winapi.h>

#include <atomic>
#include <cstdint>
#include <functional>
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

  // The mouse, in the dialog's client coordinates, left button. On Windows the messages
  // are posted and the system's cursor stays where it is: pointTo moves it too, for what
  // asks the cursor's position.
  void moveTo(std::int32_t x, std::int32_t y);
  void pointTo(std::int32_t x, std::int32_t y);
  void press(std::int32_t x, std::int32_t y);
  void release(std::int32_t x, std::int32_t y);
  void click(std::int32_t x, std::int32_t y);
  // Keys by virtual key.
  void keyDown(BYTE virtualKey);
  void keyUp(BYTE virtualKey);
  void tap(BYTE virtualKey);
  // Holds modifier while tapping virtualKey.
  void chord(BYTE modifier, BYTE virtualKey);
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
  COLORREF pixel(std::int32_t x, std::int32_t y);

private:
  void run(const std::function<KxModalDialog*()>& build);

  KxModalDialog* dialog_ = nullptr;
  HWND window_ = nullptr;
  HWND other_ = nullptr;
  DWORD threadId_ = 0;
  std::atomic<bool> ready_{false};
  std::atomic<bool> ended_{false};
  int result_ = 0;
  bool leftDown_ = false;
  // Last: the thread starts while the members above are already initialised.
  std::thread thread_;
};

} // namespace toolkittest
