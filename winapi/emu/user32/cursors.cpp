/*
 * Serves the system's standard cursors as fixed handles, each a base value plus the cursor's id,
 * and keeps the current cursor and the mouse position in the shared WindowSystem under its lock.
 * LoadCursorA builds these handles and cursorId takes them apart, so the two must agree on the
 * base and the id list.
 */
#include <winapi/emu/user32/window_system.h>
#include <winapi/include/emu/input_control.h>

#include <algorithm>
#include <utility>

using namespace kxemu::user32;

namespace {

// The standard cursors are shared objects with fixed handles, as on Windows.
constexpr ULONG_PTR kCursorHandleBase = 0x00CC0000;
constexpr WORD kStandardCursors[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                     32644, 32645, 32646, 32648, 32649, 32650, 32651};

bool isStandardCursor(ULONG_PTR id) {
  return std::find(std::begin(kStandardCursors), std::end(kStandardCursors), id) !=
         std::end(kStandardCursors);
}

} // namespace

// Null gives 0, a handle built by LoadCursorA gives its id, any other handle gives -1; checking
// that the value exceeds the base keeps the subtraction from wrapping.
int kxemu::cursorId(HCURSOR cursor) {
  if (cursor == nullptr) {
    return 0;
  }
  const auto value = reinterpret_cast<ULONG_PTR>(cursor);
  return value > kCursorHandleBase && isStandardCursor(value - kCursorHandleBase)
             ? static_cast<int>(value - kCursorHandleBase)
             : -1;
}

// Only the system's standard cursors exist: a module's cursor resources are not found.
extern "C" HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  // The name is compared as an integer id, and hInstance must be null.
  const auto id = reinterpret_cast<ULONG_PTR>(lpCursorName);
  if (hInstance != nullptr || !isStandardCursor(id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(kCursorHandleBase + id);
}

extern "C" HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  // Returns the cursor that was set before.
  return std::exchange(system.cursor, hCursor);
}

extern "C" HCURSOR WINAPI GetCursor() {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  return system.cursor;
}

extern "C" BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (lpPoint == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  *lpPoint = system.mouse;
  return TRUE;
}

// Moving the cursor is a mouse move like any other.
extern "C" BOOL WINAPI SetCursorPos(int X, int Y) {
  kxemu::moveMouse(POINT{X, Y});
  return TRUE;
}

extern "C" HWND WINAPI WindowFromPoint(POINT Point) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  return windowAt(system, lock, Point);
}

// A fixed value; no setting is read.
extern "C" UINT WINAPI GetDoubleClickTime() { return 500; }
