/*
 * Keeps the one foreground (active) window and the keyboard focus in the shared WindowSystem, and
 * tells windows of each change in Windows' message order. Every exported call takes the system
 * lock and passes it down; activate, activateOther and changeFocus all expect it held. The
 * messages they send run window procedures that may change the foreground or focus again, so each
 * step checks the state again after sending. activate drives a change and moves the focus through
 * changeFocus; activateOther picks a successor for a window that is leaving and hands it to
 * activate.
 */
#include <winapi/emu/user32/window_system.h>

#include <algorithm>

namespace kxemu::user32 {

namespace {

// Only an existing top-level window that is not being destroyed and not message-only, and is
// visible and enabled, qualifies; a null or unknown handle gives false.
bool canActivate(WindowSystem& system, const Lock& held, HWND hwnd) {
  const Window* window = system.find(held, hwnd);
  return window != nullptr && !window->destroying && window->parent == nullptr && !window->messageOnly &&
         isVisible(system, held, *window) && isEnabled(system, held, *window);
}

// Follows owner links until a window's owner is null or unknown; an unowned window is its own
// root, and an unknown handle gives null.
HWND rootOwner(WindowSystem& system, const Lock& held, HWND hwnd) {
  const Window* window = system.find(held, hwnd);
  while (window != nullptr && window->owner != nullptr && system.find(held, window->owner) != nullptr) {
    window = system.find(held, window->owner);
  }
  return window != nullptr ? window->handle : nullptr;
}

// Zero for a null or unknown handle, which activate takes as no thread to tell.
DWORD threadOf(WindowSystem& system, const Lock& held, HWND hwnd) {
  const Window* window = system.find(held, hwnd);
  return window != nullptr ? window->threadId : 0;
}

// WM_ACTIVATEAPP to every top-level window of the thread, hidden ones included.
void tellThreadWindows(Lock& lock, DWORD threadId, bool active, DWORD otherThread) {
  auto& system = WindowSystem::get();
  // Windows hear in Z order; lParam carries the other thread's id, zero when there is none.
  for (HWND hwnd : system.zOrder(lock)) {
    if (threadOf(system, lock, hwnd) == threadId) {
      sendMessage(lock, hwnd, WM_ACTIVATEAPP, active ? TRUE : FALSE, static_cast<LPARAM>(otherThread));
    }
  }
}

// True when the focus is the window itself or any window beneath it.
bool holdsFocus(WindowSystem& system, const Lock& held, HWND topLevel) {
  return system.focus != nullptr &&
         (system.focus == topLevel || system.isDescendant(held, system.focus, topLevel));
}

} // namespace

// Windows' order: the old window hears of its deactivation first, then both threads of a
// change of thread, then the new window; activating gives it the focus unless it or one of
// its children has it.
void activate(Lock& lock, HWND hwnd, WORD how) {
  auto& system = WindowSystem::get();
  const HWND old = system.foreground;
  // An unknown handle is refused, while null deactivates without activating anything.
  if (old == hwnd || (hwnd != nullptr && system.find(lock, hwnd) == nullptr)) {
    return;
  }
  // Both threads are read before any message runs, so a window that a handler destroys still
  // counts for its thread.
  const DWORD oldThread = threadOf(system, lock, old);
  const DWORD newThread = threadOf(system, lock, hwnd);
  // The foreground is set before any message goes out, so handlers already find the new window in
  // the system.
  system.foreground = hwnd;
  if (hwnd != nullptr) {
    // The root owner is raised before the window itself.
    system.raise(lock, rootOwner(system, lock, hwnd));
    system.raise(lock, hwnd);
  }
  // A window already removed from the system hears nothing.
  if (old != nullptr && system.find(lock, old) != nullptr) {
    sendMessage(lock, old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd));
    sendMessage(lock, old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
  }
  if (oldThread != newThread) {
    if (oldThread != 0) {
      tellThreadWindows(lock, oldThread, false, newThread);
      // The old thread loses the focus only on a change of thread; within one thread the focus
      // stays until the new window takes it below.
      if (threadOf(system, lock, system.focus) == oldThread) {
        changeFocus(lock, nullptr);
      }
    }
    if (newThread != 0) {
      tellThreadWindows(lock, newThread, true, oldThread);
    }
  }
  // A handler of the messages above may have activated another window; the new window is then not
  // told of an activation it no longer has.
  if (hwnd == nullptr || system.foreground != hwnd) {
    return;
  }
  sendMessage(lock, hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
  sendMessage(lock, hwnd, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
  // Checked again after WM_ACTIVATE, because DefWindowProcA answers it with SetFocus; if that or
  // the handler put the focus into this window or a child, it stays there.
  if (system.foreground == hwnd && !holdsFocus(system, lock, hwnd)) {
    changeFocus(lock, hwnd);
  }
}

// The root owner of a pop-up first, then the next window below in the Z order, then any
// from the top; each visible and enabled.
void activateOther(Lock& lock, HWND leaving) {
  auto& system = WindowSystem::get();
  const Window* window = system.find(lock, leaving);
  HWND next = nullptr;
  // Example: a pop-up owned by a visible, enabled main window hands activation back to that main
  // window before the Z order is searched.
  if (window != nullptr && (window->style & WS_POPUP) != 0) {
    const HWND root = rootOwner(system, lock, leaving);
    if (root != leaving && canActivate(system, lock, root)) {
      next = root;
    }
  }
  const std::vector<HWND> order = system.zOrder(lock);
  const auto position = std::find(order.begin(), order.end(), leaving);
  // Windows below the leaving one are searched first; if it is not in the order, the search starts
  // at the top.
  const auto from = position == order.end() ? order.begin() : position + 1;
  const auto pick = [&](auto first, auto last) {
    const auto found =
        std::find_if(first, last, [&](HWND h) { return h != leaving && canActivate(system, lock, h); });
    return found == last ? nullptr : *found;
  };
  if (next == nullptr) {
    next = pick(from, order.end());
  }
  if (next == nullptr) {
    // Then the windows above it; when nothing qualifies, next stays null and activate clears the
    // foreground.
    next = pick(order.begin(), position);
  }
  activate(lock, next, WA_ACTIVE);
}

// The focus changes first; the old window then hears WM_KILLFOCUS and the new one
// WM_SETFOCUS unless a handler moved the focus again.
void changeFocus(Lock& lock, HWND hwnd) {
  auto& system = WindowSystem::get();
  const HWND old = system.focus;
  if (old == hwnd) {
    return;
  }
  // The focus is set before WM_KILLFOCUS, so the losing window's handler already finds the new
  // owner in the system.
  system.focus = hwnd;
  if (old != nullptr && system.find(lock, old) != nullptr) {
    sendMessage(lock, old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  }
  if (hwnd != nullptr && system.focus == hwnd) {
    sendMessage(lock, hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
}

} // namespace kxemu::user32

using namespace kxemu::user32;

extern "C" HWND WINAPI GetForegroundWindow() {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  return system.foreground;
}

extern "C" BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  // A child brings its top-level window to the foreground; message-only windows are refused.
  const HWND topLevel = system.topLevelOf(lock, hWnd);
  const Window* window = system.find(lock, topLevel);
  if (window == nullptr || window->messageOnly) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  activate(lock, topLevel, WA_ACTIVE);
  return TRUE;
}

extern "C" HWND WINAPI GetActiveWindow() {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  return ifCallingThreads(system, lock, system.foreground);
}

extern "C" HWND WINAPI SetActiveWindow(HWND hWnd) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = system.find(lock, hWnd);
  // Null is allowed and deactivates; a child or message-only window fails with an invalid-handle
  // error.
  if (hWnd != nullptr && (window == nullptr || window->parent != nullptr || window->messageOnly)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Only the calling thread's own windows can be made active this way.
  if (window != nullptr && window->threadId != GetCurrentThreadId()) {
    return nullptr;
  }
  const HWND previous = ifCallingThreads(system, lock, system.foreground);
  // With a null hWnd and nothing active for the caller, nothing changes.
  if (hWnd != nullptr || previous != nullptr) {
    activate(lock, hWnd, WA_ACTIVE);
  }
  return previous;
}

extern "C" HWND WINAPI GetFocus() {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  return ifCallingThreads(system, lock, system.focus);
}

// Focusing a window of an inactive top-level window activates that first, as Windows does.
extern "C" HWND WINAPI SetFocus(HWND hWnd) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  if (hWnd == nullptr) {
    // Only a focus that ifCallingThreads reports is cleared, and it is what the call returns.
    const HWND previous = ifCallingThreads(system, lock, system.focus);
    if (previous != nullptr) {
      changeFocus(lock, nullptr);
    }
    return previous;
  }
  const Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return nullptr;
  }
  if (window->threadId != GetCurrentThreadId() || window->messageOnly) {
    return nullptr;
  }
  const HWND topLevel = system.topLevelOf(lock, hWnd);
  if (system.foreground != topLevel) {
    activate(lock, topLevel, WA_ACTIVE);
    // Activation runs window procedures, which can destroy hWnd or activate another window; either
    // makes the call fail and leaves the focus alone.
    if (system.find(lock, hWnd) == nullptr || system.foreground != topLevel) {
      return nullptr;
    }
  }
  const HWND previous = ifCallingThreads(system, lock, system.focus);
  changeFocus(lock, hWnd);
  return previous;
}
