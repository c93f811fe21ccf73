/*
 * Drives the driver's control panel from a test through one host thread that owns a hidden runner
 * window and its message loop. Every call into the driver or the dialog is carried to that thread,
 * and run() blocks until the work has finished. The constructor starts the thread, waits for the
 * window, then creates and initialises the driver there. open() posts a request whose handler
 * stays inside the driver's controlPanel() until the dialog closes, and the open_ and returned_
 * flags tell the test thread how far it has got; result() waits for the return. The input helpers
 * send mouse and key input to the dialog window, then wait for the host thread to go idle.
 */
#include "panel_session.h"

#include <driver/toolkit/tab_ctrl.h>
#include <driver/toolkit/tab_pane.h>

#if !defined(_WIN32)
#include <winapi/include/emu/input_control.h>
#endif

#include <tests/support/message_pump.h>

namespace paneltest {

namespace {

constexpr UINT kRunWork = WM_APP + 1;
constexpr UINT kOpenPanel = WM_APP + 2;
constexpr const char* kRunnerClass = "KxPanelTestRunner";
constexpr POINT kOkButton{352 + 35, 288 + 10};

} // namespace

// ready_ is set only after the runner window exists and holds its pointer back to this session, so
// this wait keeps input_ and run() from reaching a null window.
PanelSession::PanelSession() : thread_([this] { hostLoop(); }) {
  kxtest::waitUntil([this] { return ready_.load(); });
  input_ = std::make_unique<kxtest::WindowInput>(threadId_, runner_, [] { return false; });
  run([this] {
    driver_ = kxtest::makeDriver();
    driver_->init(nullptr);
  });
}

// An open dialog is closed through its window and its result awaited first, so controlPanel() has
// returned before the driver is destroyed on the host thread; the runner's WM_CLOSE then ends the
// loop so join can return.
PanelSession::~PanelSession() {
  if (open_) {
    closeByWindow();
    result();
  }
  run([this] { driver_.reset(); });
  PostMessageA(runner_, WM_CLOSE, 0, 0);
  thread_.join();
}

LRESULT CALLBACK PanelSession::runnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* session = reinterpret_cast<PanelSession*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // run() uses SendMessage, which blocks the caller until this returns, so the function behind
  // lParam is still alive while it runs.
  if (message == kRunWork) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 0;
  }
  // open_ is raised before the call and returned_ after it; these are the two flags that open()
  // and result() wait on.
  if (message == kOpenPanel && session != nullptr) {
    session->returned_ = false;
    session->open_ = true;
    session->result_ = session->driver_->controlPanel();
    session->open_ = false;
    session->returned_ = true;
    return 0;
  }
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void PanelSession::hostLoop() {
  threadId_ = GetCurrentThreadId();
  const kxtest::ThreadInputHook hook;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &PanelSession::runnerProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kRunnerClass;
  RegisterClassA(&windowClass);
  runner_ =
      CreateWindowExA(0, kRunnerClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
  SetWindowLongPtrA(runner_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ready_ = true;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  DestroyWindow(runner_);
}

void PanelSession::run(const std::function<void()>& work) {
  SendMessageA(runner_, kRunWork, 0, reinterpret_cast<LPARAM>(&work));
}

bool PanelSession::open() {
  returned_ = false;
  open_ = false;
  PostMessageA(runner_, kOpenPanel, 0, 0);
  kxtest::waitUntil([this] { return open_ || returned_; });
  // The host thread is busy from the moment it took the request: idle again only once the
  // dialog has been built, shown and painted.
  if (!idle() || returned_) {
    return false;
  }
  run([this] {
    dialog_ = driver_->openControlPanel();
    window_ = dialog_ != nullptr ? dialog_->window() : nullptr;
  });
  input_->setTarget(window_);
  // The first paint, where the window system leaves it until asked.
  return dialog_ != nullptr && idle();
}

ASIOError PanelSession::result() {
  kxtest::waitUntil([this] { return returned_.load(); });
  dialog_ = nullptr;
  window_ = nullptr;
  input_->setTarget(nullptr);
  return result_;
}

bool PanelSession::idle() { return input_->idle(); }

void PanelSession::click(std::int32_t x, std::int32_t y) {
  input_->click(x, y);
  idle();
}

void PanelSession::press(std::int32_t x, std::int32_t y) {
  input_->press(x, y);
  idle();
}

void PanelSession::release(std::int32_t x, std::int32_t y) {
  input_->release(x, y);
  idle();
}

void PanelSession::drag(POINT from, POINT to) {
  input_->drag(from, to);
  idle();
}

bool PanelSession::capturing() {
  bool held = false;
  // GetCapture reports only the capture of the calling thread, so it has to be asked on the host
  // thread.
  run([&] { held = GetCapture() != nullptr; });
  return held;
}

void PanelSession::tap(BYTE virtualKey, int times) {
  for (int i = 0; i < times; ++i) {
    input_->tap(virtualKey);
    idle();
  }
}

void PanelSession::chooseInList(std::int32_t x, std::int32_t y, int steps) {
  click(x, y);
  // A negative count presses Up, a positive one presses Down, and zero presses no key after the
  // click.
  tap(steps < 0 ? VK_UP : VK_DOWN, steps < 0 ? -steps : steps);
}

void PanelSession::chooseTab(std::int32_t index) {
  KxRect header;
  run([&] { header = dialog_->tabs()->pane(index)->header(); });
  click(header.centreX(), header.centreY());
}

void PanelSession::pressOk() { click(kOkButton.x, kOkButton.y); }

void PanelSession::closeByWindow() {
  PostMessageA(window_, WM_CLOSE, 0, 0);
  idle();
}

#if !defined(_WIN32)
bool PanelSession::snapshot(const std::string& hostPath) {
  idle();
  return kxemu::writePicture(kxemu::windowPicture(window_, true), hostPath);
}
#endif

} // namespace paneltest
