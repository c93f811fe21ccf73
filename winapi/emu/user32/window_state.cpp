/*
 * Implements the Win32 calls that show, hide, enable, disable and reparent windows on top of the
 * shared WindowSystem. Each call holds the system lock throughout. sendMessage releases that lock
 * while a window procedure runs, so a Window pointer taken before a send is looked up again
 * afterwards, because the window may be gone. Visibility and the enabled state are bits of
 * Window::style, and each change is followed by the activation, focus, capture or painting updates
 * it calls for.
 */
#include <winapi/emu/user32/window_system.h>

using namespace kxemu::user32;

namespace {

// The show commands that also activate the window. Hiding, minimizing and the no-activate forms
// leave the active window alone.
bool activates(int command) {
  return command != SW_HIDE && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
         command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE && command != SW_FORCEMINIMIZE;
}

void setStyleBit(Window& window, DWORD bit, bool on) {
  window.style = on ? (window.style | bit) : (window.style & ~bit);
}

} // namespace

extern "C" BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return FALSE;
  }
  const bool wasVisible = (window->style & WS_VISIBLE) != 0;
  const bool show = nCmdShow != SW_HIDE;
  if (wasVisible != show) {
    // Told before the change, as on Windows.
    sendMessage(lock, hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The window may have been destroyed while its procedure ran without the lock. In that case
    // the call ends and returns the earlier visibility.
    window = system.find(lock, hWnd);
    if (window == nullptr) {
      return wasVisible ? TRUE : FALSE;
    }
    setStyleBit(*window, WS_VISIBLE, show);
    if (show) {
      invalidate(system, lock, *window, nullptr, true);
    } else {
      // A hidden window keeps no update area. Showing one instead invalidates its whole client
      // area with erasing.
      window->update.clear();
    }
  }
  // Hiding the foreground top-level window passes activation to another window. Otherwise, hiding
  // drops the focus when the window or one of its descendants holds it.
  const bool topLevel = window->parent == nullptr && !window->messageOnly;
  if (topLevel && !show && system.foreground == hWnd) {
    activateOther(lock, hWnd);
  } else if (topLevel && show && activates(nCmdShow)) {
    activate(lock, hWnd, WA_ACTIVE);
  } else if (!show && (system.focus == hWnd || system.isDescendant(lock, system.focus, hWnd))) {
    changeFocus(lock, nullptr);
  }
  return wasVisible ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsWindowVisible(HWND hWnd) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = system.find(lock, hWnd);
  return window != nullptr && isVisible(system, lock, *window) ? TRUE : FALSE;
}

// Windows' order: WM_CANCELMODE before disabling, the style, then a disabled window loses
// the focus and the capture, and WM_ENABLE comes last. The result is whether the window
// was disabled.
extern "C" BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return FALSE;
  }
  const bool wasDisabled = (window->style & WS_DISABLED) != 0;
  const bool enable = bEnable != FALSE;
  // The window is already in the requested state, so no messages are sent and only the old state
  // is returned.
  if (wasDisabled == !enable) {
    return wasDisabled ? TRUE : FALSE;
  }
  if (!enable) {
    sendMessage(lock, hWnd, WM_CANCELMODE, 0, 0);
  }
  Window* still = system.find(lock, hWnd);
  if (still == nullptr) {
    return wasDisabled ? TRUE : FALSE;
  }
  setStyleBit(*still, WS_DISABLED, !enable);
  if (!enable) {
    if (system.focus == hWnd) {
      changeFocus(lock, nullptr);
    }
    // Capture held by a descendant is released too, while focus is dropped only when the window
    // itself holds it.
    if (system.capture == hWnd || system.isDescendant(lock, system.capture, hWnd)) {
      changeCapture(lock, nullptr);
    }
  }
  sendMessage(lock, hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = system.find(lock, hWnd);
  return window != nullptr && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// A child's parent, a pop-up's owner, nothing for other windows (Windows' rule).
extern "C" HWND WINAPI GetParent(HWND hWnd) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return nullptr;
  }
  if ((window->style & WS_CHILD) != 0) {
    return window->parent;
  }
  return (window->style & WS_POPUP) != 0 ? window->owner : nullptr;
}

extern "C" HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  Window* window = system.find(lock, hWndChild);
  // A null parent and the desktop handle both make the window top-level; HWND_MESSAGE makes it
  // message-only.
  const bool toDesktop = hWndNewParent == nullptr || hWndNewParent == desktopHandle();
  const bool toMessages = hWndNewParent == HWND_MESSAGE;
  const Window* parent = toDesktop || toMessages ? nullptr : system.find(lock, hWndNewParent);
  if (window == nullptr || (!toDesktop && !toMessages && parent == nullptr)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Rejects making a window its own parent or the child of one of its descendants, either of which
  // would turn the parent chain into a loop.
  if (parent != nullptr &&
      (hWndNewParent == hWndChild || system.isDescendant(lock, hWndNewParent, hWndChild))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A window that was top-level reports the desktop handle as its previous parent.
  const HWND previous = window->parent != nullptr ? window->parent : desktopHandle();
  window->parent = parent != nullptr ? parent->handle : nullptr;
  // Children of a message-only window are message-only too.
  window->messageOnly = toMessages || (parent != nullptr && parent->messageOnly);
  window->owner = nullptr;
  system.rejoinScreen(lock, *window);
  return previous;
}

extern "C" HWND WINAPI GetDesktopWindow() { return desktopHandle(); }
