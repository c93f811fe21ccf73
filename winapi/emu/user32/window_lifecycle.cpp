/*
 * Creates and destroys windows. CreateWindowExA resolves the class and the parent argument, fills
 * a Window record, adds it, then sends WM_NCCREATE and WM_CREATE; a refusal, or a window that
 * vanishes meanwhile, makes it return null. Destruction marks the window and releases the capture,
 * activation and focus resting on it or its descendants. It then destroys same-thread owned
 * windows, sends WM_DESTROY down the tree and WM_NCDESTROY back up it, and erases each window
 * after its own WM_NCDESTROY. The destroying flag keeps a window from being torn down twice.
 */
#include <winapi/emu/user32/window_system.h>

using namespace kxemu::user32;

namespace {

// Where CW_USEDEFAULT places and sizes an overlapped top-level window.
constexpr int kDefaultPosition = 26;
constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 720;

// The result of place: at most one of parent and owner is set, and neither is set for the
// message-only pseudo parent.
struct Placement {
  HWND parent = nullptr;
  HWND owner = nullptr;
  bool messageOnly = false;
};

// Resolves the parent argument: a child's parent, a top-level window's owner (always a
// top-level window), or the message-only pseudo parent.
bool place(WindowSystem& system, const Lock& held, HWND given, DWORD style, Placement& out) {
  if (given == HWND_MESSAGE) {
    out.messageOnly = true;
    return true;
  }
  // Null or the desktop means no relative window; any other handle must name a live window.
  const Window* relative = given != nullptr && given != desktopHandle() ? system.find(held, given) : nullptr;
  if (given != nullptr && given != desktopHandle() && relative == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if ((style & WS_CHILD) != 0) {
    if (relative == nullptr) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return false;
    }
    out.parent = relative->handle;
    // A child of a message-only window is message-only as well.
    out.messageOnly = relative->messageOnly;
    return true;
  }
  // Passing a child as the parent makes that child's top-level window the owner.
  out.owner = relative != nullptr ? system.topLevelOf(held, relative->handle) : nullptr;
  return true;
}

RECT initialRect(DWORD style, int x, int y, int width, int height) {
  const bool overlapped = (style & (WS_CHILD | WS_POPUP)) == 0;
  if (x == CW_USEDEFAULT) {
    // CW_USEDEFAULT in x places both coordinates and ignores y: overlapped windows go to
    // kDefaultPosition on both axes, others to 0,0.
    x = y = overlapped ? kDefaultPosition : 0;
  }
  if (width == CW_USEDEFAULT) {
    // CW_USEDEFAULT in width sets both sides, so a child or popup given it ends up 0 by 0.
    width = overlapped ? kDefaultWidth : 0;
    height = overlapped ? kDefaultHeight : 0;
  }
  return RECT{x, y, x + width, y + height};
}

void sendDestroy(Lock& lock, WindowSystem& system, HWND hwnd) {
  sendMessage(lock, hwnd, WM_DESTROY, 0, 0);
  // The child list is taken after the parent's WM_DESTROY handler returns, so changes it made are
  // seen.
  for (HWND child : system.childrenOf(lock, hwnd)) {
    // A child erased in the meantime is skipped.
    if (Window* window = system.find(lock, child)) {
      window->destroying = true;
      sendDestroy(lock, system, child);
    }
  }
}

void sendNcDestroy(Lock& lock, WindowSystem& system, HWND hwnd) {
  for (HWND child : system.childrenOf(lock, hwnd)) {
    sendNcDestroy(lock, system, child);
  }
  // Each window is erased right after its own WM_NCDESTROY, so children go before parents.
  sendMessage(lock, hwnd, WM_NCDESTROY, 0, 0);
  system.erase(lock, hwnd);
}

// Windows' order: owned windows go first, entirely; then WM_DESTROY reaches the window
// and its children parents first, and WM_NCDESTROY children first.
void destroyWindow(Lock& lock, WindowSystem& system, HWND hwnd) {
  Window* window = system.find(lock, hwnd);
  // Marking first makes a DestroyWindow called from any message below return without starting
  // again. Hiding the window and clearing its update area stop it from being painted.
  window->destroying = true;
  window->style &= ~WS_VISIBLE;
  window->update.clear();
  // Capture or focus held by a descendant is dropped too, since that window goes with this one.
  if (system.capture == hwnd || system.isDescendant(lock, system.capture, hwnd)) {
    changeCapture(lock, nullptr);
  }
  if (system.foreground == hwnd) {
    activateOther(lock, hwnd);
  }
  if (system.focus == hwnd || system.isDescendant(lock, system.focus, hwnd)) {
    system.focus = nullptr;
  }
  // Looked up again because the capture and activation changes above may already have ended the
  // window.
  window = system.find(lock, hwnd);
  if (window == nullptr) {
    return;
  }
  const DWORD self = window->threadId;
  // Owned windows of the same thread are destroyed completely first. Those of another thread, or
  // ones already going, only lose their owner.
  for (HWND other : system.all(lock)) {
    Window* owned = system.find(lock, other);
    if (owned == nullptr || owned->owner != hwnd) {
      continue;
    }
    if (owned->threadId == self && !owned->destroying) {
      destroyWindow(lock, system, other);
    } else {
      owned->owner = nullptr;
    }
  }
  sendDestroy(lock, system, hwnd);
  sendNcDestroy(lock, system, hwnd);
}

} // namespace

extern "C" HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                       DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent,
                                       HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const auto windowClass = findClass(system, lock, lpClassName, hInstance);
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Placement placement;
  if (!place(system, lock, hWndParent, dwStyle, placement)) {
    return nullptr;
  }
  Window created;
  created.windowClass = windowClass;
  created.threadId = GetCurrentThreadId();
  created.proc = windowClass->proc;
  created.instance = hInstance;
  created.parent = placement.parent;
  created.owner = placement.owner;
  created.messageOnly = placement.messageOnly;
  // Overlapped top-level windows always have a caption and a border.
  const bool overlapped = (dwStyle & (WS_CHILD | WS_POPUP)) == 0 && !placement.messageOnly;
  // WS_VISIBLE is cleared so the window stays hidden through WM_CREATE; ShowWindow at the end
  // makes it visible.
  created.style = (dwStyle & ~WS_VISIBLE) | (overlapped ? WS_CAPTION | WS_CLIPSIBLINGS : 0);
  created.exStyle = dwExStyle;
  // For a child the menu argument is its control id; other windows keep id 0.
  created.id = (dwStyle & WS_CHILD) != 0 ? reinterpret_cast<LONG_PTR>(hMenu) : 0;
  created.extra.resize(static_cast<std::size_t>(windowClass->windowExtra));
  created.rect = initialRect(dwStyle, X, Y, nWidth, nHeight);
  // Fitted before add, so a top-level window already has a surface when the first message arrives.
  fitSurface(created);
  const HWND hwnd = system.add(lock, std::move(created)).handle;
  system.currentQueue(lock);

  // rect is read from the stored record after add and is only used to fill cs.
  const RECT& rect = system.find(lock, hwnd)->rect;
  // CREATESTRUCTA lists the size and position as cy, cx, y, x.
  CREATESTRUCTA cs{lpParam,
                   hInstance,
                   hMenu,
                   hWndParent,
                   rect.bottom - rect.top,
                   rect.right - rect.left,
                   rect.top,
                   rect.left,
                   static_cast<LONG>(dwStyle),
                   lpWindowName,
                   lpClassName,
                   dwExStyle};
  // A window refused at WM_NCCREATE or WM_CREATE never finished being created: it ends
  // with WM_NCDESTROY alone, as under Wine.
  const bool refused = sendMessage(lock, hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
                       sendMessage(lock, hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1;
  if (refused) {
    // If a handler already destroyed the window, nothing is left to tear down.
    if (system.find(lock, hwnd) != nullptr) {
      sendNcDestroy(lock, system, hwnd);
    }
    return nullptr;
  }
  // A window destroyed during creation without refusing still makes the call return null.
  if (system.find(lock, hwnd) == nullptr) {
    return nullptr;
  }
  // The lock is released before calling the public ShowWindow.
  lock.unlock();
  if ((dwStyle & WS_VISIBLE) != 0) {
    ShowWindow(hwnd, SW_SHOW);
  }
  return hwnd;
}

extern "C" BOOL WINAPI DestroyWindow(HWND hWnd) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = system.findOrFail(lock, hWnd);
  if (window == nullptr) {
    return FALSE;
  }
  // Only the window's own thread may destroy it.
  if (window->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A window already on its way out (DestroyWindow from its own WM_DESTROY) is left to
  // the destruction under way.
  if (!window->destroying) {
    destroyWindow(lock, system, hWnd);
  }
  return TRUE;
}
