#include "dialog_session.h"

#include <tests/support/message_pump.h>

#if !defined(_WIN32)
#include <winapi/include/emu/input_control.h>
#endif

#include <mutex>

namespace toolkittest {

namespace {

constexpr DWORD kIdleTimeoutMs = 20000;

#if defined(_WIN32)
// Messages the hook on the dialog's thread takes for itself: a key's state to set before
// the key's own message arrives, and a marker that tells the input before it is handled.
const UINT kSetKeyState = RegisterWindowMessageA("KxToolkitTestSetKeyState");
const UINT kMarker = RegisterWindowMessageA("KxToolkitTestMarker");

constexpr int kMarkerRounds = 3;
std::mutex markerMutex;
LONG markersSeen = 0;

LRESULT CALLBACK messageHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && msg != nullptr) {
    if (msg->message == kSetKeyState) {
      BYTE state[256] = {};
      GetKeyboardState(state);
      state[msg->wParam & 0xFF] = msg->lParam != 0 ? 0x80 : 0;
      SetKeyboardState(state);
      msg->message = WM_NULL;
    } else if (msg->message == kMarker) {
      std::lock_guard<std::mutex> lock(markerMutex);
      ++markersSeen;
      msg->message = WM_NULL;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The test's own key state follows Alt, so the keys while it is held carry its bit.
void followAlt(bool down) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  state[VK_MENU] = down ? 0x80 : 0;
  SetKeyboardState(state);
}

LPARAM keyParam(BYTE virtualKey, bool up) {
  const UINT scan = MapVirtualKeyA(virtualKey, 0 /* MAPVK_VK_TO_VSC */);
  LPARAM param = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
  if (GetKeyState(VK_MENU) < 0) {
    param |= 1 << 29;
  }
  if (up) {
    param |= static_cast<LPARAM>(0xC0000000u);
  }
  return param;
}
#endif

LRESULT CALLBACK otherWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

DialogSession::DialogSession(const std::function<KxModalDialog*()>& build)
    : thread_([this, build] { run(build); }) {
  kxtest::waitUntil([this] { return ready_.load(); });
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
#if defined(_WIN32)
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, &messageHook, nullptr, threadId_);
#endif
  dialog_ = build();
  window_ = dialog_ != nullptr ? dialog_->window() : nullptr;
  ready_ = true;
  result_ = dialog_ != nullptr ? dialog_->runModal() : 0;
  ended_ = true;
  delete dialog_;
#if defined(_WIN32)
  UnhookWindowsHookEx(hook);
#endif
}

int DialogSession::result() {
  if (thread_.joinable()) {
    thread_.join();
  }
  return result_;
}

#if defined(_WIN32)

bool DialogSession::idle() {
  if (ended_ || window_ == nullptr) {
    return ended_;
  }
  // Handling input posts more (characters from keys, commands from the default
  // processing), behind the first marker: later rounds catch those.
  bool handled = true;
  for (int round = 0; round < kMarkerRounds && handled && !ended_; ++round) {
    LONG wanted = 0;
    {
      std::lock_guard<std::mutex> lock(markerMutex);
      wanted = markersSeen + 1;
    }
    PostMessageA(window_, kMarker, 0, 0);
    handled = kxtest::waitUntil([&] {
      std::lock_guard<std::mutex> lock(markerMutex);
      return markersSeen >= wanted || ended_;
    });
  }
  // What the input left to repaint is painted before the answer.
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, kIdleTimeoutMs, &answer);
  RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW);
  return handled;
}

void DialogSession::moveTo(std::int32_t x, std::int32_t y) {
  PostMessageA(window_, WM_MOUSEMOVE, leftDown_ ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

void DialogSession::pointTo(std::int32_t x, std::int32_t y) {
  POINT screen{x, y};
  ClientToScreen(window_, &screen);
  SetCursorPos(screen.x, screen.y);
  moveTo(x, y);
}

void DialogSession::press(std::int32_t x, std::int32_t y) {
  moveTo(x, y);
  leftDown_ = true;
  PostMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void DialogSession::release(std::int32_t x, std::int32_t y) {
  moveTo(x, y);
  leftDown_ = false;
  PostMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void DialogSession::keyDown(BYTE virtualKey) {
  PostMessageA(window_, kSetKeyState, virtualKey, 1);
  const bool alt = virtualKey == VK_MENU || GetKeyState(VK_MENU) < 0;
  LPARAM param = keyParam(virtualKey, false) | (alt ? (1 << 29) : 0);
  PostMessageA(window_, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, param);
  if (virtualKey == VK_MENU) {
    followAlt(true);
  }
  // The character a key makes is posted behind whatever is queued; with hardware input the
  // next key would come after it, so the next key waits for it here.
  idle();
}

void DialogSession::keyUp(BYTE virtualKey) {
  const bool alt = virtualKey == VK_MENU || GetKeyState(VK_MENU) < 0;
  PostMessageA(window_, kSetKeyState, virtualKey, 0);
  PostMessageA(window_, alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, keyParam(virtualKey, true));
  if (virtualKey == VK_MENU) {
    followAlt(false);
  }
  idle();
}

COLORREF DialogSession::pixel(std::int32_t x, std::int32_t y) {
  HDC dc = GetDC(window_);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window_, dc);
  return colour;
}

#else

bool DialogSession::idle() {
  if (ended_ || window_ == nullptr) {
    return ended_;
  }
  return kxemu::waitForInputIdle(threadId_, kIdleTimeoutMs) || ended_;
}

void DialogSession::moveTo(std::int32_t x, std::int32_t y) { kxemu::moveMouse(window_, POINT{x, y}); }

void DialogSession::pointTo(std::int32_t x, std::int32_t y) { moveTo(x, y); }

void DialogSession::press(std::int32_t x, std::int32_t y) {
  moveTo(x, y);
  kxemu::pressMouse(kxemu::MouseButton::Left);
  leftDown_ = true;
}

void DialogSession::release(std::int32_t x, std::int32_t y) {
  moveTo(x, y);
  kxemu::releaseMouse(kxemu::MouseButton::Left);
  leftDown_ = false;
}

void DialogSession::keyDown(BYTE virtualKey) { kxemu::pressKey(virtualKey); }

void DialogSession::keyUp(BYTE virtualKey) { kxemu::releaseKey(virtualKey); }

COLORREF DialogSession::pixel(std::int32_t x, std::int32_t y) {
  const kxemu::Picture picture = kxemu::windowPicture(window_, false);
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
    return 0xFFFFFFFFu;
  }
  const std::uint32_t rgb = picture.at(x, y);
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

#endif

void DialogSession::click(std::int32_t x, std::int32_t y) {
  press(x, y);
  release(x, y);
}

void DialogSession::tap(BYTE virtualKey) {
  keyDown(virtualKey);
  keyUp(virtualKey);
}

void DialogSession::chord(BYTE modifier, BYTE virtualKey) {
  keyDown(modifier);
  tap(virtualKey);
  keyUp(modifier);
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
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&msg);
  }
}

} // namespace toolkittest
