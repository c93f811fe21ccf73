/*
 * Keeps each window's update region and turns it into WM_PAINT, WM_ERASEBKGND and device contexts.
 * invalidate adds to the region and wakes the owning thread, and takePaint offers WM_PAINT to
 * retrieval while the region is non-empty. BeginPaint, ValidateRect and GetUpdateRect read or
 * clear the region. Contexts come from gdi32 over the window's surface, clipped to the client
 * area, and the lock is dropped while gdi32 opens them and while messages are sent.
 */
#include <winapi/emu/internal/window_dc.h>
#include <winapi/emu/user32/update_region.h>
#include <winapi/emu/user32/window_system.h>

#include <cstring>

namespace kxemu::user32 {

namespace {

// A device context on the window's client area, limited to `area` (client coordinates;
// null for the whole client area). Opened without the lock: gdi32 keeps its own.
HDC openClientDC(Lock& lock, HWND hwnd, const std::vector<RECT>* area) {
  auto& system = WindowSystem::get();
  const Window* window = system.find(lock, hwnd);
  if (window == nullptr) {
    return nullptr;
  }
  POINT origin{};
  auto surface = surfaceOf(system, lock, *window, origin);
  // No surface means no context, and the caller gets null.
  if (!surface) {
    return nullptr;
  }
  // The clip is cut to the client rectangle, moved by origin into surface coordinates, then cut to
  // the surface: with origin (4, 30), client rect {10, 10, 20, 20} becomes {14, 40, 24, 50}.
  std::vector<RECT> clip = area != nullptr ? *area : std::vector<RECT>{clientRect(*window)};
  clipRegion(clip, clientRect(*window));
  for (RECT& rect : clip) {
    rect = offset(rect, origin.x, origin.y);
  }
  clipRegion(clip, RECT{0, 0, surface->width, surface->height});
  lock.unlock();
  HDC dc = gdi32::openSurfaceDC(std::move(surface), origin, std::move(clip), hwnd);
  lock.lock();
  return dc;
}

HDC openScreenDC(Lock& lock) {
  auto surface = desktopSurface(WindowSystem::get(), lock);
  std::vector<RECT> clip{RECT{0, 0, surface->width, surface->height}};
  lock.unlock();
  HDC dc = gdi32::openSurfaceDC(std::move(surface), POINT{0, 0}, std::move(clip), nullptr);
  lock.lock();
  return dc;
}

// Sends WM_ERASEBKGND with a context limited to `area`; the result is whether the window
// erased its background.
bool sendErase(Lock& lock, HWND hwnd, const std::vector<RECT>& area) {
  HDC dc = openClientDC(lock, hwnd, &area);
  if (dc == nullptr) {
    return false;
  }
  // The context is closed once the send returns, so the handler cannot keep it.
  const bool erased = sendMessage(lock, hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
  gdi32::closeSurfaceDC(dc);
  return erased;
}

} // namespace

std::shared_ptr<Surface> desktopSurface(WindowSystem&, const Lock&) { return gdi32::displaySurface(); }

void invalidate(WindowSystem& system, const Lock& held, Window& window, const RECT* rect, bool erase) {
  // A hidden window has nothing on screen to repaint; showing it invalidates it whole.
  if (!isVisible(system, held, window)) {
    return;
  }
  // rect is in client coordinates and is cut to the client area, so a rectangle wholly outside
  // adds nothing.
  const RECT client = clientRect(window);
  const RECT area = rect != nullptr ? intersection(*rect, client) : client;
  if (isEmpty(area)) {
    return;
  }
  addToRegion(window.update, area);
  // The erase request sticks until validated or painted, even if later calls pass FALSE.
  window.eraseUpdate = window.eraseUpdate || erase;
  if (const auto queue = system.queueOf(held, window.threadId)) {
    notifyArrival(*queue);
  }
}

bool takePaint(WindowSystem& system, const Lock& held, ThreadQueue& queue, const MessageFilter& filter,
               MSG& out) {
  // The first window of this thread, in all()'s order, with a non-empty region wins; the region is
  // not cleared here.
  for (HWND hwnd : system.all(held)) {
    const Window* window = system.find(held, hwnd);
    if (window->threadId == queue.threadId && !window->update.empty() &&
        filter.accepts(system, held, hwnd, WM_PAINT)) {
      out = MSG{};
      out.hwnd = hwnd;
      out.message = WM_PAINT;
      out.time = tickCount();
      out.pt = system.mouse;
      return true;
    }
  }
  return false;
}

} // namespace kxemu::user32

using namespace kxemu::user32;

extern "C" BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  if (hWnd == nullptr) {
    // Every window on the screen, whole.
    for (HWND hwnd : system.zOrder(lock)) {
      // invalidate skips hidden windows, so only visible ones gain an update area.
      invalidate(system, lock, *system.find(lock, hwnd), nullptr, bErase != FALSE);
    }
    return TRUE;
  }
  Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return FALSE;
  }
  invalidate(system, lock, *window, lpRect, bErase != FALSE);
  return TRUE;
}

extern "C" BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  if (hWnd == nullptr) {
    return TRUE;
  }
  Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return FALSE;
  }
  if (lpRect == nullptr) {
    window->update.clear();
  } else {
    subtractFromRegion(window->update, *lpRect);
  }
  // The erase request is dropped only once nothing is left to update.
  if (window->update.empty()) {
    window->eraseUpdate = false;
  }
  return TRUE;
}

extern "C" BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return FALSE;
  }
  const RECT bounds = regionBounds(window->update);
  if (lpRect != nullptr) {
    *lpRect = bounds;
  }
  if (bErase != FALSE && window->eraseUpdate && !window->update.empty()) {
    const std::vector<RECT> area = window->update;
    // Cleared before sending so a nested call does not send another erase.
    window->eraseUpdate = false;
    if (!sendErase(lock, hWnd, area)) {
      // Found anew because the send released the lock and may have destroyed the window.
      if (Window* still = system.find(lock, hWnd)) {
        still->eraseUpdate = !still->update.empty();
      }
    }
  }
  // Reflects the region as it was before any erase was sent.
  return isEmpty(bounds) ? FALSE : TRUE;
}

extern "C" BOOL WINAPI UpdateWindow(HWND hWnd) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return FALSE;
  }
  // Painted at once, past the queue.
  if (!window->update.empty()) {
    // sendMessage calls the procedure directly on the owning thread, or waits for another thread
    // to run it.
    sendMessage(lock, hWnd, WM_PAINT, 0, 0);
  }
  return TRUE;
}

// The update area is taken (validated) first; WM_ERASEBKGND then goes out with the paint
// context when erasing was asked for, and fErase tells whether the window left it undone.
extern "C" HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr || lpPaint == nullptr) {
    return nullptr;
  }
  // Copied and cleared before anything is sent, so areas invalidated during erasing or painting
  // stay for the next WM_PAINT.
  const std::vector<RECT> area = window->update;
  const bool erase = window->eraseUpdate;
  window->update.clear();
  window->eraseUpdate = false;
  std::memset(lpPaint, 0, sizeof(*lpPaint));
  lpPaint->rcPaint = regionBounds(area);
  lpPaint->hdc = openClientDC(lock, hWnd, &area);
  if (lpPaint->hdc != nullptr && erase) {
    const bool erased =
        sendMessage(lock, hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0) != 0;
    // TRUE when the window did not erase; without an erase request it stays FALSE from the memset.
    lpPaint->fErase = erased ? FALSE : TRUE;
  }
  return lpPaint->hdc;
}

extern "C" BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
  if (lpPaint != nullptr && lpPaint->hdc != nullptr) {
    kxemu::gdi32::closeSurfaceDC(lpPaint->hdc);
  }
  return TRUE;
}

extern "C" HDC WINAPI GetDC(HWND hWnd) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  // A null window gives a context over the whole screen.
  if (hWnd == nullptr) {
    return openScreenDC(lock);
  }
  if (system.findOrFail(lock, hWnd) == nullptr) {
    return nullptr;
  }
  return openClientDC(lock, hWnd, nullptr);
}

extern "C" int WINAPI ReleaseDC(HWND, HDC hDC) { return kxemu::gdi32::closeSurfaceDC(hDC) ? 1 : 0; }
