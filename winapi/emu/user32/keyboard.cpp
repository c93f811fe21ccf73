#include <winapi/emu/user32/keyboard_layout.h>
#include <winapi/emu/user32/window_system.h>

#include <algorithm>

using namespace kxemu::user32;

// The key state as of the input messages the calling thread has retrieved.
extern "C" SHORT WINAPI GetKeyState(int nVirtKey) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const BYTE state = system.currentQueue(lock).keyState[static_cast<BYTE>(nVirtKey)];
  // Down reads as a negative number, as on Windows (0xFF80, with the toggle bit or'ed in).
  const int value = ((state & 0x80) != 0 ? 0xFF80 : 0) | (state & 0x01);
  return static_cast<SHORT>(static_cast<WORD>(value));
}

// The keys as they are now, whatever the thread has retrieved.
extern "C" SHORT WINAPI GetAsyncKeyState(int vKey) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  return static_cast<SHORT>((system.asyncKeys[static_cast<BYTE>(vKey)] & 0x80) != 0 ? 0x8000 : 0);
}

extern "C" BOOL WINAPI GetKeyboardState(PBYTE lpKeyState) {
  if (lpKeyState == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const KeyState& state = system.currentQueue(lock).keyState;
  std::copy(state.begin(), state.end(), lpKeyState);
  return TRUE;
}

extern "C" BOOL WINAPI SetKeyboardState(PBYTE lpKeyState) {
  if (lpKeyState == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  KeyState& state = system.currentQueue(lock).keyState;
  std::copy(lpKeyState, lpKeyState + state.size(), state.begin());
  return TRUE;
}

// A key press that types a character posts WM_CHAR (WM_SYSCHAR with alt held) with the
// key's lParam, for the US layout and the thread's key state. Key messages count as
// translated whether or not they make a character, as on Windows.
extern "C" BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr) {
    return FALSE;
  }
  switch (lpMsg->message) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN: {
    KeyState state{};
    {
      auto& system = WindowSystem::get();
      auto lock = system.lock();
      state = system.currentQueue(lock).keyState;
    }
    const auto character = characterOf(static_cast<BYTE>(lpMsg->wParam), state);
    if (character) {
      const UINT message = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
      const auto code = static_cast<WPARAM>(static_cast<unsigned char>(*character));
      if (lpMsg->hwnd != nullptr) {
        PostMessageA(lpMsg->hwnd, message, code, lpMsg->lParam);
      } else {
        PostThreadMessageA(GetCurrentThreadId(), message, code, lpMsg->lParam);
      }
    }
    return TRUE;
  }
  case WM_KEYUP:
  case WM_SYSKEYUP:
    return TRUE;
  default:
    return FALSE;
  }
}
