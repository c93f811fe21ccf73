/*
 * Runs a modal dialog on a thread of its own and lets the test's thread drive it. The thread
 * records its id and the dialog's window, sets ready_, then blocks in runModal and sets ended_
 * when it returns. The constructor waits for ready_ before creating the WindowInput that idle and
 * the input calls use. The destructor closes a dialog that is still running, joins the thread, and
 * only then destroys the extra window.
 */
#include "dialog_session.h"

#include <tests/support/message_pump.h>

namespace toolkittest {

namespace {

LRESULT CALLBACK otherWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

DialogSession::DialogSession(const std::function<KxModalDialog*()>& build)
    : thread_([this, build] { run(build); }) {
  // run writes threadId_ and window_ before it sets ready_, so after this wait both are valid for
  // the WindowInput.
  kxtest::waitUntil([this] { return ready_.load(); });
  input_ = std::make_unique<kxtest::WindowInput>(threadId_, window_, [this] { return ended_.load(); });
  input_->setTarget(window_);
  // Shown by the modal loop and activated, which a window system may report later.
  kxtest::waitUntil(
      [this] { return !idle() || ended_ || window_ == nullptr || GetForegroundWindow() == window_; });
  idle();
}

DialogSession::~DialogSession() {
  if (!ended_ && window_ != nullptr) {
    close();
  }
  if (thread_.joinable()) {
    thread_.join();
  }
  if (other_ != nullptr) {
    DestroyWindow(other_);
  }
}

void DialogSession::run(const std::function<KxModalDialog*()>& build) {
  threadId_ = GetCurrentThreadId();
  const kxtest::ThreadInputHook hook;
  dialog_ = build();
  window_ = dialog_ != nullptr ? dialog_->window() : nullptr;
  ready_ = true;
  result_ = dialog_ != nullptr ? dialog_->runModal() : 0;
  ended_ = true;
  // The dialog is deleted on its own thread after ended_ is set, so dialog() must not be read once
  // hasEnded is true.
  delete dialog_;
}

int DialogSession::result() {
  if (thread_.joinable()) {
    thread_.join();
  }
  return result_;
}

bool DialogSession::idle() {
  if (ended_ || window_ == nullptr) {
    return ended_;
  }
  return input_->idle() || ended_;
}

void DialogSession::close() { PostMessageA(window_, WM_CLOSE, 0, 0); }

void DialogSession::post(std::intptr_t value) { PostMessageA(window_, WM_USER + 1, 0, value); }

void DialogSession::activateOtherWindow() {
  if (other_ == nullptr) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &otherWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KxToolkitTestOther";
    RegisterClassA(&windowClass);
    other_ = CreateWindowExA(0, "KxToolkitTestOther", "other", WS_POPUP | WS_VISIBLE, 700, 500, 100, 100,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  SetForegroundWindow(other_);
  SetActiveWindow(other_);
  MSG msg;
  // other_ belongs to the test's thread, so its activation messages are handled only by pumping
  // that thread's queue here.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&msg);
  }
}

} // namespace toolkittest
