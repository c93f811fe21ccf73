/*
 * Delivers a retrieved message to its window procedure, or to the TIMERPROC carried in a
 * WM_TIMER's lParam. Each handler is looked up under the lock and called after the lock is
 * dropped, so it may call back into the window system.
 */
#include <winapi/emu/user32/window_system.h>

using namespace kxemu::user32;

namespace {

// A timer procedure runs only while its timer lives on the calling thread, so a tick
// retrieved before KillTimer cannot call into code that has since gone away.
LRESULT dispatchTimerProc(const MSG& msg) {
  const auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
  {
    auto& system = WindowSystem::get();
    auto lock = system.lock();
    // A tick whose timer is no longer live on this thread is dropped with 0.
    if (!isLiveTimer(system.currentQueue(lock), msg.hwnd, msg.wParam, proc)) {
      return 0;
    }
  }
  proc(msg.hwnd, WM_TIMER, msg.wParam, tickCount());
  return 0;
}

} // namespace

extern "C" LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
  if (lpMsg == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return 0;
  }
  // Checked before the window, so a timer procedure runs even when hwnd is null.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
    return dispatchTimerProc(*lpMsg);
  }
  if (lpMsg->hwnd == nullptr) {
    return 0;
  }
  WNDPROC proc = nullptr;
  {
    auto& system = WindowSystem::get();
    auto lock = system.lock();
    const Window* window = system.find(lock, lpMsg->hwnd);
    if (window == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // A window of another thread is refused rather than called.
    if (window->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_MESSAGE_SYNC_ONLY);
      return 0;
    }
    proc = window->proc;
  }
  return CallWindowProcA(proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

extern "C" LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                          LPARAM lParam) {
  return lpPrevWndFunc != nullptr ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}
