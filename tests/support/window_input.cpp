/*
 * Gives a window thread input from a test thread, with one backend per platform. On Windows, mouse
 * and key messages are posted to the target window. A WH_GETMESSAGE hook on the window thread
 * applies posted key states and counts marker messages; idle posts markers and waits until they
 * are counted, which shows that all earlier input was handled. A WH_CBT hook records each dialog
 * as it activates and answers it OK. On the emulated system, the emulation injects hardware input,
 * waits for input idle and keeps the message-box records.
 */
#include "window_input.h"

#include "message_pump.h"

#if defined(_WIN32)
#include <mutex>
#else
#include <winapi/include/emu/input_control.h>
#include <winapi/include/emu/user32_control.h>
#endif

#include <utility>

namespace kxtest {

namespace {

constexpr DWORD kIdleTimeoutMs = 20000;
// With 4 steps, a drag from x=0 to x=100 moves to 25, 50, 75 and 100.
constexpr int kDragSteps = 4;

#if defined(_WIN32)
// Messages the hook takes for itself: a key's state to set before the key's own message
// arrives, and a marker that tells the input before it is handled.
const UINT kSetKeyState = RegisterWindowMessageA("KxTestSetKeyState");
// Registering the same string gives the same id everywhere, so the poster and the hook agree on
// it.
const UINT kMarker = RegisterWindowMessageA("KxTestMarker");

// Handling input posts more (characters from keys, commands from the default processing),
// behind the first marker: later rounds catch those.
constexpr int kMarkerRounds = 3;

// Written by the hooks on the window thread and read by the test thread, so every access takes the
// mutex.
struct HookRecord {
  std::mutex mutex;
  LONG markersSeen = 0;
  std::vector<ShownMessageBox> boxes;
  HWND lastAnswered = nullptr;
};

HookRecord& record() {
  static HookRecord shared;
  return shared;
}

LONG markersSeen() {
  std::lock_guard<std::mutex> lock(record().mutex);
  return record().markersSeen;
}

LRESULT CALLBACK messageHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  // Only messages being removed count; a PM_NOREMOVE peek would otherwise apply the same key state
  // or count the same marker twice.
  if (code == HC_ACTION && wParam == PM_REMOVE && msg != nullptr) {
    if (msg->message == kSetKeyState) {
      BYTE state[256] = {};
      GetKeyboardState(state);
      // An lParam of 1 sets the down bit of the key's state byte and 0 clears it; the key index is
      // masked to the 256-entry table.
      state[msg->wParam & 0xFF] = msg->lParam != 0 ? 0x80 : 0;
      SetKeyboardState(state);
      // Rewritten to WM_NULL so the window procedure never sees the hook's private messages.
      msg->message = WM_NULL;
    } else if (msg->message == kMarker) {
      std::lock_guard<std::mutex> lock(record().mutex);
      ++record().markersSeen;
      msg->message = WM_NULL;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool hasClass(HWND window, const char* name) {
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  return _stricmp(className, name) == 0;
}

// The box's texts are in its static controls (the icon's has none).
BOOL CALLBACK collectText(HWND child, LPARAM text) {
  char buffer[1024];
  const int length = hasClass(child, "Static") ? GetWindowTextA(child, buffer, sizeof buffer) : 0;
  if (length > 0) {
    auto& collected = *reinterpret_cast<std::string*>(text);
    // Texts are joined by newlines: statics "Error" and "Retry?" give "Error\nRetry?".
    collected += collected.empty() ? "" : "\n";
    collected.append(buffer, static_cast<std::size_t>(length));
  }
  return TRUE;
}

// A message box being activated is read and answered OK before anyone could see it; once,
// however often it is activated until it is gone.
LRESULT CALLBACK boxHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_DESTROYWND) {
    std::lock_guard<std::mutex> lock(record().mutex);
    if (record().lastAnswered == window) {
      // Clearing the destroyed window lets a later box with the same handle value be recorded and
      // answered.
      record().lastAnswered = nullptr;
    }
  } else if (code == HCBT_ACTIVATE && hasClass(window, "#32770")) {
    ShownMessageBox box;
    char caption[256];
    // GetWindowTextA returns the copied length, so exactly the caption's characters are kept, or
    // none.
    box.caption.assign(caption, static_cast<std::size_t>(GetWindowTextA(window, caption, sizeof caption)));
    EnumChildWindows(window, &collectText, reinterpret_cast<LPARAM>(&box.text));
    std::lock_guard<std::mutex> lock(record().mutex);
    if (record().lastAnswered != window) {
      record().lastAnswered = window;
      record().boxes.push_back(std::move(box));
      // Posted rather than sent, so the box closes after the activation this hook is handling has
      // finished.
      PostMessageA(window, WM_COMMAND, IDOK, 0);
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
  // Repeat count 1 in the low word and the scan code in bits 16-23; scan 0x1E gives 0x001E0001.
  LPARAM param = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
  if (GetKeyState(VK_MENU) < 0) {
    param |= 1 << 29;
  }
  if (up) {
    // Bits 30 and 31 mark the key as previously down and now going up, as a release carries.
    param |= static_cast<LPARAM>(0xC0000000u);
  }
  return param;
}
#endif

} // namespace

WindowInput::WindowInput(DWORD thread, HWND marker, std::function<bool()> gone)
    : thread_(thread), marker_(marker), gone_(std::move(gone)) {}

void WindowInput::click(std::int32_t x, std::int32_t y) {
  press(x, y);
  release(x, y);
}

void WindowInput::drag(POINT from, POINT to) {
  press(from.x, from.y);
  for (int step = 1; step <= kDragSteps; ++step) {
    // Each step taken before the next, so the capture the press starts is in place.
    idle();
    // Integer steps from (10,10) to (30,50): step 1 goes to (15,20), and step 4 lands exactly on
    // `to`.
    moveTo(from.x + (to.x - from.x) * step / kDragSteps, from.y + (to.y - from.y) * step / kDragSteps);
  }
  idle();
  release(to.x, to.y);
}

void WindowInput::tap(BYTE virtualKey) {
  keyDown(virtualKey);
  keyUp(virtualKey);
}

void WindowInput::chord(BYTE modifier, BYTE virtualKey) {
  keyDown(modifier);
  tap(virtualKey);
  keyUp(modifier);
}

#if defined(_WIN32)

ThreadInputHook::ThreadInputHook()
    : messages_(SetWindowsHookExA(WH_GETMESSAGE, &messageHook, nullptr, GetCurrentThreadId())),
      boxes_(SetWindowsHookExA(WH_CBT, &boxHook, nullptr, GetCurrentThreadId())) {}

ThreadInputHook::~ThreadInputHook() {
  UnhookWindowsHookEx(boxes_);
  UnhookWindowsHookEx(messages_);
}

bool WindowInput::idle() {
  bool handled = true;
  for (int round = 0; round < kMarkerRounds && handled && !gone_(); ++round) {
    // If 4 markers have been seen, wanted is 5; the new marker is queued behind all input posted
    // so far, so counting it means that input was handled.
    const LONG wanted = markersSeen() + 1;
    PostMessageA(marker_, kMarker, 0, 0);
    // A false result from waitUntil ends the rounds and makes idle return false.
    handled = waitUntil([&] { return markersSeen() >= wanted || gone_(); });
  }
  // What the input left to repaint is painted before the answer.
  if (target_ != nullptr && !gone_()) {
    DWORD_PTR answer = 0;
    // The sent WM_NULL returns once the window thread has taken it, or after kIdleTimeoutMs.
    SendMessageTimeoutA(target_, WM_NULL, 0, 0, SMTO_NORMAL, kIdleTimeoutMs, &answer);
    RedrawWindow(target_, nullptr, nullptr, RDW_UPDATENOW);
  }
  return handled;
}

void WindowInput::moveTo(std::int32_t x, std::int32_t y) {
  // MK_LBUTTON rides along while the button is held, so moves between press and release read as
  // drags.
  PostMessageA(target_, WM_MOUSEMOVE, leftDown_ ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

void WindowInput::pointTo(std::int32_t x, std::int32_t y) {
  POINT screen{x, y};
  ClientToScreen(target_, &screen);
  SetCursorPos(screen.x, screen.y);
  moveTo(x, y);
}

void WindowInput::press(std::int32_t x, std::int32_t y) {
  moveTo(x, y);
  leftDown_ = true;
  PostMessageA(target_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void WindowInput::release(std::int32_t x, std::int32_t y) {
  moveTo(x, y);
  leftDown_ = false;
  PostMessageA(target_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void WindowInput::keyDown(BYTE virtualKey) {
  // The state message is queued ahead of the key, so when the key is handled, GetKeyState on the
  // window thread already shows it down.
  PostMessageA(target_, kSetKeyState, virtualKey, 1);
  const bool alt = virtualKey == VK_MENU || GetKeyState(VK_MENU) < 0;
  // Sets bit 29 for the Alt key itself, because the test thread's own Alt state only follows it in
  // followAlt below.
  const LPARAM param = keyParam(virtualKey, false) | (alt ? (1 << 29) : 0);
  PostMessageA(target_, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, param);
  if (virtualKey == VK_MENU) {
    followAlt(true);
  }
  // The character a key makes is posted behind whatever is queued; with hardware input the
  // next key would come after it, so the next key waits for it here.
  idle();
}

void WindowInput::keyUp(BYTE virtualKey) {
  // Alt is read before followAlt(false), so releasing Alt itself still goes out as WM_SYSKEYUP.
  const bool alt = virtualKey == VK_MENU || GetKeyState(VK_MENU) < 0;
  PostMessageA(target_, kSetKeyState, virtualKey, 0);
  PostMessageA(target_, alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, keyParam(virtualKey, true));
  if (virtualKey == VK_MENU) {
    followAlt(false);
  }
  idle();
}

COLORREF WindowInput::pixel(std::int32_t x, std::int32_t y) const {
  HDC dc = GetDC(target_);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(target_, dc);
  return colour;
}

std::vector<ShownMessageBox> shownMessageBoxes() {
  std::lock_guard<std::mutex> lock(record().mutex);
  return record().boxes;
}

void forgetMessageBoxes() {
  std::lock_guard<std::mutex> lock(record().mutex);
  record().boxes.clear();
}

#else

ThreadInputHook::ThreadInputHook() = default;
ThreadInputHook::~ThreadInputHook() = default;

// gone_ is checked before and after the wait, so a thread that ended during it counts as idle
// rather than as a timeout.
bool WindowInput::idle() { return gone_() || kxemu::waitForInputIdle(thread_, kIdleTimeoutMs) || gone_(); }

void WindowInput::moveTo(std::int32_t x, std::int32_t y) { kxemu::moveMouse(target_, POINT{x, y}); }

void WindowInput::pointTo(std::int32_t x, std::int32_t y) { moveTo(x, y); }

void WindowInput::press(std::int32_t x, std::int32_t y) {
  moveTo(x, y);
  kxemu::pressMouse(kxemu::MouseButton::Left);
  leftDown_ = true;
}

void WindowInput::release(std::int32_t x, std::int32_t y) {
  moveTo(x, y);
  kxemu::releaseMouse(kxemu::MouseButton::Left);
  leftDown_ = false;
}

void WindowInput::keyDown(BYTE virtualKey) { kxemu::pressKey(virtualKey); }

void WindowInput::keyUp(BYTE virtualKey) { kxemu::releaseKey(virtualKey); }

COLORREF WindowInput::pixel(std::int32_t x, std::int32_t y) const {
  const kxemu::Picture picture = kxemu::windowPicture(target_, false);
  // Outside the picture, the result is 0xFFFFFFFF, which RGB never produces because it leaves the
  // top byte zero.
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
    return 0xFFFFFFFFu;
  }
  const std::uint32_t rgb = picture.at(x, y);
  // Reorders the picture's 0x00RRGGBB into COLORREF's 0x00BBGGRR: 0x00112233 becomes 0x00332211.
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::vector<ShownMessageBox> shownMessageBoxes() {
  std::vector<ShownMessageBox> shown;
  for (const kxemu::MessageBoxRecord& box : kxemu::messageBoxRecords()) {
    shown.push_back({box.caption, box.text});
  }
  return shown;
}

void forgetMessageBoxes() { kxemu::resetMessageBoxes(); }

#endif

} // namespace kxtest
