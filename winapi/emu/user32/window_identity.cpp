/*
 * Answers questions about who a window is: whether a handle is live, its thread and process, which
 * top-level window matches a class and title, and what its text is. Text calls are sent to the
 * window as WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, so its procedure gives the answer, and
 * the lock is taken before each send.
 */
#include <winapi/emu/user32/window_system.h>

#include <strings.h>
#include <unistd.h>

using namespace kxemu::user32;

extern "C" BOOL WINAPI IsWindow(HWND hWnd) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  // The desktop handle is accepted by itself, without a table lookup.
  return hWnd == desktopHandle() || system.find(lock, hWnd) != nullptr ? TRUE : FALSE;
}

extern "C" DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return 0;
  }
  if (lpdwProcessId != nullptr) {
    *lpdwProcessId = static_cast<DWORD>(getpid());
  }
  return window->threadId;
}

// Searches the top-level windows, newest (topmost) first; message-only windows are not
// found, as on Windows. Class and title compare without regard to case.
extern "C" HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const auto handles = system.all(lock);
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
    const Window* window = system.find(lock, *it);
    // Windows already being destroyed are skipped too, so a dying window is never returned.
    if (window->parent != nullptr || window->messageOnly || window->destroying) {
      continue;
    }
    const bool classMatches = lpClassName == nullptr || namesClass(*window->windowClass, lpClassName);
    const bool titleMatches = lpWindowName == nullptr || strcasecmp(window->text.c_str(), lpWindowName) == 0;
    if (classMatches && titleMatches) {
      return window->handle;
    }
  }
  return nullptr;
}

extern "C" BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  auto lock = WindowSystem::get().lock();
  // The result is whatever the window procedure returns for WM_SETTEXT, with nonzero meaning TRUE.
  return sendMessage(lock, hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0 ? TRUE : FALSE;
}

extern "C" int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (lpString == nullptr || nMaxCount <= 0) {
    return 0;
  }
  // The buffer is emptied first, so it holds an empty string if the window writes nothing.
  lpString[0] = '\0';
  auto lock = WindowSystem::get().lock();
  // The return value is the window's answer to WM_GETTEXT, which by that message's convention
  // counts the characters copied.
  return static_cast<int>(sendMessage(lock, hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                      reinterpret_cast<LPARAM>(lpString)));
}

extern "C" int WINAPI GetWindowTextLengthA(HWND hWnd) {
  auto lock = WindowSystem::get().lock();
  return static_cast<int>(sendMessage(lock, hWnd, WM_GETTEXTLENGTH, 0, 0));
}
