/*
 * Injects synthetic mouse and keyboard input into the emulated window system. The public functions
 * take the system lock, update the shared async key state or the mouse position, and then call
 * queueMouseMessage or queueKeyMessage. Those build a MSG and append it to the input queue of the
 * thread that owns the target window. Mouse input goes to the capture window, else to the window
 * under the cursor; key input goes to the focus window, else to the foreground window. When no
 * queue is found the message is dropped, but the state change stays. drag waits between its moves
 * for the target thread to go idle, so the capture set by the press is already in place.
 */
#include <winapi/emu/user32/keyboard_layout.h>
#include <winapi/emu/user32/window_system.h>
#include <winapi/include/emu/input_control.h>

#include <algorithm>

namespace kxemu::user32 {

namespace {

// Builds the MK_ flags of a mouse message's wParam from the async key state; with the left button
// and shift down it yields MK_LBUTTON | MK_SHIFT.
WPARAM mouseKeyFlags(const KeyState& keys) {
  WPARAM flags = 0;
  const std::pair<BYTE, WPARAM> bits[] = {{VK_LBUTTON, MK_LBUTTON},
                                          {VK_RBUTTON, MK_RBUTTON},
                                          {VK_MBUTTON, MK_MBUTTON},
                                          {VK_SHIFT, MK_SHIFT},
                                          {VK_CONTROL, MK_CONTROL}};
  for (const auto& [key, flag] : bits) {
    if (isDown(keys, key)) {
      flags |= flag;
    }
  }
  return flags;
}

// Gives null when the window is not found or no queue comes back for its thread, and callers then
// drop the message.
std::shared_ptr<ThreadQueue> queueOfWindow(WindowSystem& system, const Lock& held, HWND hwnd) {
  const Window* window = system.find(held, hwnd);
  return window != nullptr ? system.queueOf(held, window->threadId) : nullptr;
}

// Alt makes system keys unless control is down too (AltGr), and F10 always does; releasing
// alt itself is a system key.
bool isSystemKey(const KeyState& keys, BYTE virtualKey, bool down) {
  const bool control = isDown(keys, VK_CONTROL);
  const bool altKey = messageKeyOf(virtualKey) == VK_MENU;
  // Alt+F4 down, with alt held and control up, gives true and so WM_SYSKEYDOWN; Ctrl+Alt+E gives
  // false. The state has already been updated when this runs, so releasing alt sees it up, and
  // only the altKey && !down term makes that release a system key.
  return (!control && (isDown(keys, VK_MENU) || (altKey && !down))) || virtualKey == VK_F10;
}

// The key message's lParam: repeat count 1, scan code, extended key, alt held (context),
// the key's previous state and the transition.
LPARAM keyParam(BYTE virtualKey, bool wasDown, bool down, bool alt) {
  const KeyCode code = keyCodeOf(virtualKey);
  // Bits 0 to 15 hold a repeat count of 1 and bits 16 to 23 the scan code; scan code 30 gives
  // 0x001E0001.
  DWORD bits = 1u | (static_cast<DWORD>(code.scanCode) << 16);
  bits |= code.extended ? 1u << 24 : 0u;
  bits |= alt ? 1u << 29 : 0u;
  // Bit 30 is set when the key was already down (a repeat) and on every release; bit 31 is set
  // only on release.
  bits |= wasDown || !down ? 1u << 30 : 0u;
  bits |= down ? 0u : 1u << 31;
  return static_cast<LPARAM>(bits);
}

} // namespace

void queueMouseMessage(const Lock& held, UINT message) {
  auto& system = WindowSystem::get();
  // Capture wins over hit testing, so a window that captured the mouse gets moves and releases
  // outside its rectangle too.
  const HWND target = system.capture != nullptr ? system.capture : windowAt(system, held, system.mouse);
  const auto queue = queueOfWindow(system, held, target);
  if (!queue) {
    return;
  }
  MSG msg{};
  msg.message = message;
  msg.wParam = mouseKeyFlags(system.asyncKeys);
  msg.pt = system.mouse;
  msg.time = tickCount();
  // Moves not yet retrieved merge into the latest, as on Windows.
  if (message == WM_MOUSEMOVE && !queue->input.empty() && queue->input.back().message == WM_MOUSEMOVE) {
    queue->input.back() = msg;
  } else {
    queue->input.push_back(msg);
  }
  notifyArrival(*queue);
}

// The caller must hold the system lock, which the public wrappers take.
void queueKeyMessage(const Lock& held, BYTE virtualKey, bool down) {
  auto& system = WindowSystem::get();
  // Read before applyKey, so that lParam bit 30 reflects the state before this press or release.
  const bool wasDown = isDown(system.asyncKeys, virtualKey);
  applyKey(system.asyncKeys, virtualKey, down);
  const HWND target = system.focus != nullptr ? system.focus : system.foreground;
  const auto queue = queueOfWindow(system, held, target);
  if (!queue) {
    return;
  }
  const bool systemKey = isSystemKey(system.asyncKeys, virtualKey, down);
  MSG msg{};
  // The system variants lie 4 above the plain ones, so WM_KEYDOWN becomes WM_SYSKEYDOWN and
  // WM_KEYUP becomes WM_SYSKEYUP.
  msg.message = (down ? WM_KEYDOWN : WM_KEYUP) + (systemKey ? WM_SYSKEYDOWN - WM_KEYDOWN : 0);
  msg.wParam = messageKeyOf(virtualKey);
  // Uses the state after the update, so alt's own press carries the context bit and its release
  // does not.
  msg.lParam = keyParam(virtualKey, wasDown, down, isDown(system.asyncKeys, VK_MENU));
  msg.pt = system.mouse;
  msg.time = tickCount();
  queue->input.push_back(msg);
  notifyArrival(*queue);
}

} // namespace kxemu::user32

namespace kxemu {

using namespace user32;

namespace {

struct ButtonKeys {
  BYTE key;
  UINT down;
  UINT up;
};

// Left, and any value not listed, maps to the left button.
ButtonKeys keysOf(MouseButton button) {
  switch (button) {
  case MouseButton::Right:
    return ButtonKeys{VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP};
  case MouseButton::Middle:
    return ButtonKeys{VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP};
  case MouseButton::Left:
    break;
  }
  return ButtonKeys{VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP};
}

// The button state changes before the message is built, so its MK_ flags include the button on a
// press and leave it out on a release.
void setButton(MouseButton button, bool down) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const ButtonKeys keys = keysOf(button);
  applyKey(system.asyncKeys, keys.key, down);
  queueMouseMessage(lock, down ? keys.down : keys.up);
}

POINT toScreen(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

// Between the steps of a gesture, a thread other than the caller's is given time to take
// each step, so that what a step starts (a capture) is in place for the next one.
void settle() {
  auto& system = WindowSystem::get();
  DWORD threadId = 0;
  {
    // The lock lives only in this scope, because waitForInputIdle takes the system lock itself.
    auto lock = system.lock();
    const HWND target = system.capture != nullptr ? system.capture : windowAt(system, lock, system.mouse);
    const Window* window = system.find(lock, target);
    threadId = window != nullptr ? window->threadId : 0;
  }
  // The caller's own thread is skipped, since it cannot take its input while it is blocked here.
  if (threadId != 0 && threadId != GetCurrentThreadId()) {
    waitForInputIdle(threadId, 5000);
  }
}

} // namespace

void moveMouse(POINT screen) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  // The cursor stays on the screen.
  system.mouse = POINT{std::clamp<LONG>(screen.x, 0, GetSystemMetrics(SM_CXSCREEN) - 1),
                       std::clamp<LONG>(screen.y, 0, GetSystemMetrics(SM_CYSCREEN) - 1)};
  queueMouseMessage(lock, WM_MOUSEMOVE);
}

void moveMouse(HWND window, POINT client) { moveMouse(toScreen(window, client)); }

void pressMouse(MouseButton button) { setButton(button, true); }

void releaseMouse(MouseButton button) { setButton(button, false); }

void click(POINT screen, MouseButton button) {
  moveMouse(screen);
  pressMouse(button);
  releaseMouse(button);
}

void click(HWND window, POINT client, MouseButton button) { click(toScreen(window, client), button); }

void drag(POINT fromScreen, POINT toScreen, MouseButton button) {
  constexpr int kSteps = 4;
  moveMouse(fromScreen);
  pressMouse(button);
  // Integer steps from (0,0) to (100,40) give (25,10), (50,20), (75,30) and (100,40); the last
  // step lands exactly on the end point.
  for (int step = 1; step <= kSteps; ++step) {
    settle();
    moveMouse(POINT{fromScreen.x + (toScreen.x - fromScreen.x) * step / kSteps,
                    fromScreen.y + (toScreen.y - fromScreen.y) * step / kSteps});
  }
  settle();
  releaseMouse(button);
}

void drag(HWND window, POINT fromClient, POINT toClient, MouseButton button) {
  drag(toScreen(window, fromClient), toScreen(window, toClient), button);
}

void pressKey(BYTE virtualKey) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  queueKeyMessage(lock, virtualKey, true);
}

void releaseKey(BYTE virtualKey) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  queueKeyMessage(lock, virtualKey, false);
}

void tapKey(BYTE virtualKey) {
  pressKey(virtualKey);
  releaseKey(virtualKey);
}

bool typeText(const std::string& text) {
  std::vector<TypedKey> keys;
  // Every character is checked before any key is sent, so an untypable character returns false
  // with nothing typed.
  for (char character : text) {
    const auto key = keyForCharacter(character);
    if (!key) {
      return false;
    }
    keys.push_back(*key);
  }
  for (const TypedKey& key : keys) {
    // Shift is held only around the tap of a character that needs it.
    if (key.shift) {
      pressKey(VK_SHIFT);
    }
    tapKey(key.virtualKey);
    if (key.shift) {
      releaseKey(VK_SHIFT);
    }
  }
  return true;
}

bool waitForInputIdle(DWORD threadId, DWORD timeoutMs) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const auto queue = system.queueOf(lock, threadId);
  if (!queue) {
    return false;
  }
  // True at once if the queue is already idle, else once it becomes idle within the timeout; false
  // on timeout or when the thread has no queue.
  return queue->idleChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return queue->idle; });
}

InputState inputState() {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  // Read under the lock, so the five values form one consistent picture.
  return InputState{system.foreground, system.focus, system.capture, system.mouse, system.cursor};
}

} // namespace kxemu
