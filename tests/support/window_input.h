#pragma once

// A user's input to the windows of one thread, given by a test on another thread. On the
// emulated system it is injected as hardware input. On Windows (Wine) the input messages are
// posted to the window, and a hook on the window's thread (ThreadInputHook) keeps that
// thread's key state as the input arrives and tells when the posted input has been handled.
// The message boxes the thread shows are recorded with what they said and answered OK: by the
// emulation's answer policy, on Windows by the hook.
#include <winapi/include/winapi.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kxtest {

// Lives on the thread whose windows take the input, for as long as they take it.
class ThreadInputHook {
public:
  ThreadInputHook();
  ~ThreadInputHook();
  ThreadInputHook(const ThreadInputHook&) = delete;
  ThreadInputHook& operator=(const ThreadInputHook&) = delete;

#if defined(_WIN32)
private:
  HHOOK messages_ = nullptr;
  HHOOK boxes_ = nullptr;
#endif
};

class WindowInput {
public:
  // `thread` runs the windows and holds a ThreadInputHook; `marker` is a window of that
  // thread that stays while the input is given; `gone` tells that the thread takes no more
  // input (a wait for it then ends at once).
  WindowInput(DWORD thread, HWND marker, std::function<bool()> gone);

  // The window the input goes to, in whose client coordinates it is given.
  void setTarget(HWND window) { target_ = window; }
  HWND target() const { return target_; }

  // Waits until the thread has handled all input and painted; false on timeout.
  bool idle();

  // The left button. On Windows the messages are posted and the system's cursor stays where
  // it is: pointTo moves it too, for what asks the cursor's position.
  void moveTo(std::int32_t x, std::int32_t y);
  void pointTo(std::int32_t x, std::int32_t y);
  void press(std::int32_t x, std::int32_t y);
  void release(std::int32_t x, std::int32_t y);
  void click(std::int32_t x, std::int32_t y);
  // Pressed at `from`, moved to `to` in a few steps, released there.
  void drag(POINT from, POINT to);
  bool leftDown() const { return leftDown_; }

  // Keys by virtual key.
  void keyDown(BYTE virtualKey);
  void keyUp(BYTE virtualKey);
  void tap(BYTE virtualKey);
  // Holds modifier while tapping virtualKey.
  void chord(BYTE modifier, BYTE virtualKey);

  // The colour (0x00BBGGRR) of a pixel of the target's client area as painted.
  COLORREF pixel(std::int32_t x, std::int32_t y) const;

private:
  DWORD thread_;
  HWND marker_;
  HWND target_ = nullptr;
  std::function<bool()> gone_;
  bool leftDown_ = false;
};

struct ShownMessageBox {
  std::string caption;
  std::string text;
};

// The message boxes shown since the last forgetMessageBoxes, in order.
std::vector<ShownMessageBox> shownMessageBoxes();
void forgetMessageBoxes();

} // namespace kxtest
