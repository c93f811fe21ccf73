#include <winapi/emu/user32/window_system.h>

using namespace kxemu::user32;

namespace {

// The window's title lives in the window system; the default procedure is what reads
// and writes it, so a procedure that handles WM_SETTEXT itself keeps its own title.
LRESULT handleText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  Window* window = system.find(lock, hwnd);
  if (window == nullptr) {
    return 0;
  }
  switch (message) {
  case WM_NCCREATE: {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    window->text = cs != nullptr && cs->lpszName != nullptr ? cs->lpszName : "";
    return TRUE;
  }
  case WM_SETTEXT: {
    const auto* text = reinterpret_cast<LPCSTR>(lParam);
    window->text = text != nullptr ? text : "";
    return TRUE;
  }
  case WM_GETTEXT:
    return copyTruncated(window->text, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
  default:
    return static_cast<LRESULT>(window->text.size());
  }
}

// The class cursor in the client area (none: the window keeps what it set), the arrow on
// the frame; a child's parent may choose first.
LRESULT chooseCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  HCURSOR classCursor = nullptr;
  HWND parent = nullptr;
  {
    auto& system = WindowSystem::get();
    auto lock = system.lock();
    const Window* window = system.find(lock, hwnd);
    if (window == nullptr) {
      return FALSE;
    }
    classCursor = window->windowClass->cursor;
    parent = (window->style & WS_CHILD) != 0 ? window->parent : nullptr;
  }
  if (parent != nullptr && SendMessageA(parent, WM_SETCURSOR, wParam, lParam) != 0) {
    return TRUE;
  }
  if (static_cast<SHORT>(LOWORD(lParam)) != HTCLIENT) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
  }
  if (classCursor != nullptr) {
    SetCursor(classCursor);
    return TRUE;
  }
  return FALSE;
}

// Alt+F4 asks the top-level window to close, unless its class has no close command.
void askToClose(HWND hwnd) {
  HWND topLevel = nullptr;
  {
    auto& system = WindowSystem::get();
    auto lock = system.lock();
    const Window* window = system.find(lock, system.topLevelOf(lock, hwnd));
    if (window == nullptr || (window->windowClass->style & CS_NOCLOSE) != 0) {
      return;
    }
    topLevel = window->handle;
  }
  PostMessageA(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The class's background brush fills the client area (within the context's clip); without
// one the background stays for the window to erase.
LRESULT eraseWithClassBrush(HWND hwnd, HDC dc) {
  HBRUSH brush = nullptr;
  {
    auto& system = WindowSystem::get();
    auto lock = system.lock();
    const Window* window = system.find(lock, hwnd);
    brush = window != nullptr ? window->windowClass->background : nullptr;
  }
  if (brush == nullptr || dc == nullptr) {
    return 0;
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, brush);
  return 1;
}

// A child's parent decides first; otherwise a click activates.
LRESULT answerMouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  HWND parent = nullptr;
  {
    auto& system = WindowSystem::get();
    auto lock = system.lock();
    const Window* window = system.find(lock, hwnd);
    parent = window != nullptr && (window->style & WS_CHILD) != 0 ? window->parent : nullptr;
  }
  if (parent != nullptr) {
    const LRESULT answer = SendMessageA(parent, WM_MOUSEACTIVATE, wParam, lParam);
    if (answer != 0) {
      return answer;
    }
  }
  return MA_ACTIVATE;
}

} // namespace

extern "C" LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
  case WM_NCCREATE:
  case WM_SETTEXT:
  case WM_GETTEXT:
  case WM_GETTEXTLENGTH:
    return handleText(hWnd, Msg, wParam, lParam);
  case WM_CLOSE:
    DestroyWindow(hWnd);
    return 0;
  case WM_PAINT: {
    // Painting validates, so an unhandled WM_PAINT does not come back.
    PAINTSTRUCT ps;
    BeginPaint(hWnd, &ps);
    EndPaint(hWnd, &ps);
    return 0;
  }
  case WM_ERASEBKGND:
    return eraseWithClassBrush(hWnd, reinterpret_cast<HDC>(wParam));
  case WM_ACTIVATE:
    if (LOWORD(wParam) != WA_INACTIVE) {
      SetFocus(hWnd);
    }
    return 0;
  case WM_CANCELMODE:
    if (GetCapture() == hWnd) {
      ReleaseCapture();
    }
    return 0;
  case WM_SETCURSOR:
    return chooseCursor(hWnd, wParam, lParam);
  case WM_MOUSEACTIVATE:
    return answerMouseActivate(hWnd, wParam, lParam);
  case WM_SYSKEYDOWN:
    if (wParam == VK_F4 && (lParam & (1 << 29)) != 0) {
      askToClose(hWnd);
    }
    return 0;
  case WM_SYSCOMMAND:
    if ((wParam & 0xFFF0) == SC_CLOSE) {
      SendMessageA(hWnd, WM_CLOSE, 0, 0);
    }
    return 0;
  case WM_QUERYENDSESSION:
  case WM_QUERYOPEN:
  case WM_NCACTIVATE:
  case WM_DEVICECHANGE:
    // Agreeing answers; for a device query, anything but BROADCAST_QUERY_DENY agrees.
    return TRUE;
  default:
    return 0;
  }
}
