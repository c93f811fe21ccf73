#include <winapi/emu/user32/window_system.h>

namespace kxemu::user32 {

// The old capture window hears of the change with the new one in lParam; afterwards the
// mouse is looked at again, as Windows generates a mouse move when the capture ends.
void changeCapture(Lock& lock, HWND hwnd) {
  auto& system = WindowSystem::get();
  const HWND old = system.capture;
  if (old == hwnd) {
    return;
  }
  system.capture = hwnd;
  if (old != nullptr && system.find(lock, old) != nullptr) {
    sendMessage(lock, old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  if (hwnd == nullptr) {
    queueMouseMessage(lock, WM_MOUSEMOVE);
  }
}

} // namespace kxemu::user32

using namespace kxemu::user32;

extern "C" HWND WINAPI GetCapture() {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  return ifCallingThreads(system, lock, system.capture);
}

extern "C" HWND WINAPI SetCapture(HWND hWnd) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return nullptr;
  }
  // The capture belongs to the thread that owns the window.
  if (window->threadId != GetCurrentThreadId()) {
    return nullptr;
  }
  const HWND previous = ifCallingThreads(system, lock, system.capture);
  changeCapture(lock, hWnd);
  return previous;
}

extern "C" BOOL WINAPI ReleaseCapture() {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  if (ifCallingThreads(system, lock, system.capture) != nullptr) {
    changeCapture(lock, nullptr);
  }
  return TRUE;
}
