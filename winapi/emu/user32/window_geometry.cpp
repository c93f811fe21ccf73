/*
 * Works out window frames, outer and client rectangles, and moves and sizes windows. Window::rect
 * is relative to the parent's client area for a child and to the screen otherwise.
 * windowRectOnScreen and clientRectOnScreen call each other up the parent chain to convert, and
 * frameOf derives the non-client border from style bits and system metrics. Only top-level windows
 * that are not message-only own a Surface, sized by fitSurface and capped by largestSurface.
 * Children draw into their top-level window's surface at the origin surfaceOf gives. SetWindowPos
 * changes the rectangle and sends WM_MOVE and WM_SIZE under the lock, then releases it before
 * showing, hiding or activating.
 */
#include <winapi/emu/user32/update_region.h>
#include <winapi/emu/user32/window_system.h>
#include <winapi/include/emu/user32_control.h>

#include <algorithm>
#include <atomic>

namespace kxemu::user32 {

namespace {

// Surfaces stay within this size whatever the window's rectangle, so a huge window
// cannot exhaust memory; pixels beyond it are not kept.
std::atomic<LONG> largestSurface{4096};

} // namespace

RECT frameOf(DWORD style, DWORD exStyle, bool menu) {
  int border = 0;
  // The border comes from the first frame style found, in the order thick frame, dialog frame,
  // plain border; a client edge adds on top. Example: WS_OVERLAPPEDWINDOW gives 4 on each side
  // plus a 19-pixel caption at the top.
  if ((style & WS_THICKFRAME) != 0) {
    border = GetSystemMetrics(SM_CXFRAME);
  } else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0) {
    border = GetSystemMetrics(SM_CXDLGFRAME);
  } else if ((style & WS_BORDER) != 0) {
    border = GetSystemMetrics(SM_CXBORDER);
  }
  if ((exStyle & WS_EX_CLIENTEDGE) != 0) {
    border += GetSystemMetrics(SM_CXEDGE);
  }
  RECT frame{border, border, border, border};
  // WS_CAPTION is two bits, so both must be set for a caption to count; WS_BORDER alone is not a
  // caption.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    frame.top += GetSystemMetrics(SM_CYCAPTION);
  }
  if (menu) {
    frame.top += GetSystemMetrics(SM_CYMENU);
  }
  return frame;
}

RECT windowRectOnScreen(WindowSystem& system, const Lock& held, const Window& window) {
  // A window whose parent is not found is treated as top-level, with its rect already in screen
  // coordinates.
  const Window* parent = system.find(held, window.parent);
  if (parent == nullptr) {
    return window.rect;
  }
  // A child's rect is shifted by the parent's client origin, which itself climbs the chain to the
  // top-level window.
  const RECT client = clientRectOnScreen(system, held, *parent);
  return offset(window.rect, client.left, client.top);
}

RECT clientRectOnScreen(WindowSystem& system, const Lock& held, const Window& window) {
  const RECT outer = windowRectOnScreen(system, held, window);
  // frameOf is called without a menu, so client areas here leave no room for a menu bar.
  const RECT frame = frameOf(window.style, window.exStyle, false);
  return offset(clientRect(window), outer.left + frame.left, outer.top + frame.top);
}

RECT clientRect(const Window& window) {
  const RECT frame = frameOf(window.style, window.exStyle, false);
  // The outer size less the frame on both sides, floored at 0. A 100 by 50 overlapped window with
  // a 4-pixel frame and a 19-pixel caption gives 92 wide and 50 - 23 - 4 = 23 high.
  const LONG width = window.rect.right - window.rect.left - frame.left - frame.right;
  const LONG height = window.rect.bottom - window.rect.top - frame.top - frame.bottom;
  return RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

std::shared_ptr<Surface> surfaceOf(WindowSystem& system, const Lock& held, const Window& window,
                                   POINT& clientOrigin) {
  // The top-level ancestor owns the surface; a child borrows it.
  const Window* top = system.find(held, system.topLevelOf(held, window.handle));
  if (top == nullptr || !top->surface) {
    return nullptr;
  }
  const RECT topRect = windowRectOnScreen(system, held, *top);
  const RECT client = clientRectOnScreen(system, held, window);
  // The origin is measured from the top-level window's outer corner, because the surface spans the
  // whole window rect, frame included.
  clientOrigin = POINT{client.left - topRect.left, client.top - topRect.top};
  return top->surface;
}

void fitSurface(Window& window) {
  // Children and message-only windows have no surface of their own.
  if (window.parent != nullptr || window.messageOnly) {
    return;
  }
  const LONG largest = largestSurface.load(std::memory_order_relaxed);
  // A negative extent becomes 0 and each side is capped. With the default cap, a 10000-pixel-wide
  // window gets a 4096-wide surface.
  const int width = static_cast<int>(std::clamp<LONG>(window.rect.right - window.rect.left, 0, largest));
  const int height = static_cast<int>(std::clamp<LONG>(window.rect.bottom - window.rect.top, 0, largest));
  // A new surface replaces the old one only when the size differs, which discards its pixels;
  // same-size calls keep the content.
  if (!window.surface || window.surface->width != width || window.surface->height != height) {
    window.surface = std::make_shared<Surface>(width, height, 0xFFFFFFu);
  }
}

} // namespace kxemu::user32

// Negative limits are stored as 0. fitSurface reads the limit when it next runs, so surfaces made
// earlier keep their size.
void kxemu::setLargestSurface(LONG pixels) { kxemu::user32::largestSurface = std::max<LONG>(pixels, 0); }

using namespace kxemu::user32;

namespace {

RECT screenRect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The window whose rectangle is asked for, or null for the desktop; false, with the error
// set, when there is no such window or no place for the answer.
bool findForRect(WindowSystem& system, const Lock& held, HWND hwnd, const void* out, const Window*& window) {
  window = system.find(held, hwnd);
  // A null output pointer is also reported as an invalid window handle.
  if (out == nullptr || (window == nullptr && hwnd != desktopHandle())) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return true;
}

void applyZOrder(WindowSystem& system, const Lock& held, HWND hwnd, HWND after) {
  // HWND_BOTTOM lowers the window, and all three of the top, topmost and non-topmost sentinels
  // raise it. Any other insert-after handle leaves the order as it is.
  if (after == HWND_BOTTOM) {
    system.lower(held, hwnd);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    system.raise(held, hwnd);
  }
}

// Where the client area lies for WM_MOVE: in the parent's client coordinates for a child,
// on the screen otherwise.
LPARAM clientPosition(WindowSystem& system, const Lock& held, const Window& window) {
  RECT client = clientRectOnScreen(system, held, window);
  if (const Window* parent = system.find(held, window.parent)) {
    const RECT parentClient = clientRectOnScreen(system, held, *parent);
    client = offset(client, -parentClient.left, -parentClient.top);
  }
  // Each coordinate is cut to 16 bits and packed with x in the low word, so a negative position
  // arrives as a two's complement word.
  return MAKELONG(static_cast<WORD>(client.left), static_cast<WORD>(client.top));
}

// Maps a point between a window's client coordinates and the screen; `sign` is +1 towards
// the screen and -1 back.
BOOL mapPoint(HWND hwnd, LPPOINT point, LONG sign) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = nullptr;
  if (!findForRect(system, lock, hwnd, point, window)) {
    return FALSE;
  }
  // For the desktop, window is null and the point is left unchanged, matching a client area that
  // starts at screen 0,0.
  if (window != nullptr) {
    const RECT client = clientRectOnScreen(system, lock, *window);
    point->x += sign * client.left;
    point->y += sign * client.top;
  }
  return TRUE;
}

} // namespace

extern "C" BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (lpRect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Grows a client rectangle by the frame. A client of 0,0,640,480 under WS_OVERLAPPEDWINDOW
  // without a menu becomes -4,-23,644,484.
  const RECT frame = frameOf(dwStyle, dwExStyle, bMenu != FALSE);
  lpRect->left -= frame.left;
  lpRect->top -= frame.top;
  lpRect->right += frame.right;
  lpRect->bottom += frame.bottom;
  return TRUE;
}

extern "C" BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

extern "C" BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                                    UINT uFlags) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return FALSE;
  }
  const RECT before = window->rect;
  RECT after = before;
  if ((uFlags & SWP_NOMOVE) == 0) {
    // Moving shifts the whole rectangle, so the size is kept unless SWP_NOSIZE is also clear.
    after = offset(after, X - before.left, Y - before.top);
  }
  if ((uFlags & SWP_NOSIZE) == 0) {
    // Negative sizes are clamped to 0.
    after.right = after.left + std::max(cx, 0);
    after.bottom = after.top + std::max(cy, 0);
  }
  window->rect = after;
  // The surface is fitted to the new size before any repaint is requested for it.
  fitSurface(*window);
  const bool moved = after.left != before.left || after.top != before.top;
  const bool sized = after.right - after.left != before.right - before.left ||
                     after.bottom - after.top != before.bottom - before.top;
  // A new size gives the window a new surface: all of it has to be painted again.
  if (sized && (uFlags & SWP_NOREDRAW) == 0) {
    invalidate(system, lock, *window, nullptr, true);
  }
  if ((uFlags & SWP_NOZORDER) == 0) {
    applyZOrder(system, lock, hWnd, hWndInsertAfter);
  }
  const RECT client = clientRect(*window);
  const LPARAM position = clientPosition(system, lock, *window);
  // WM_MOVE and WM_SIZE are sent only when the position or size actually changed.
  if (moved) {
    sendMessage(lock, hWnd, WM_MOVE, 0, position);
  }
  if (sized) {
    // WM_SIZE carries the client width and height, packed the same way as WM_MOVE's position.
    sendMessage(lock, hWnd, WM_SIZE, 0,
                MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  }
  // Showing, hiding and activation go through the public entry points after the lock is released.
  lock.unlock();
  if ((uFlags & SWP_SHOWWINDOW) != 0) {
    ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
  } else if ((uFlags & SWP_HIDEWINDOW) != 0) {
    ShowWindow(hWnd, SW_HIDE);
  } else if ((uFlags & SWP_NOACTIVATE) == 0 && IsWindowVisible(hWnd) && GetParent(hWnd) == nullptr) {
    SetActiveWindow(hWnd);
  }
  return TRUE;
}

extern "C" BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  // MoveWindow never changes z-order or activation; bRepaint only decides whether a resize
  // invalidates the window.
  const UINT redraw = bRepaint != FALSE ? 0u : SWP_NOREDRAW;
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | redraw);
}

extern "C" BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = nullptr;
  if (!findForRect(system, lock, hWnd, lpRect, window)) {
    return FALSE;
  }
  *lpRect = window != nullptr ? windowRectOnScreen(system, lock, *window) : screenRect();
  return TRUE;
}

extern "C" BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = nullptr;
  if (!findForRect(system, lock, hWnd, lpRect, window)) {
    return FALSE;
  }
  *lpRect = window != nullptr ? clientRect(*window) : screenRect();
  return TRUE;
}

extern "C" BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) { return mapPoint(hWnd, lpPoint, 1); }

extern "C" BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) { return mapPoint(hWnd, lpPoint, -1); }
