/*
 * Keeps the registry of window classes in WindowSystem::classes under the system lock.
 * Registration checks the description, refuses a name that findClass already resolves for that
 * instance, and gives each class the next atom from a counter. Lookups take either a name,
 * compared without regard to case, or an atom packed into the low 16 bits of the pointer.
 * findClass prefers a class of the exact instance and otherwise falls back to a global class. A
 * class cannot be unregistered while its windows count is above zero.
 */
#include <winapi/emu/user32/window_system.h>

#include <algorithm>
#include <strings.h>

namespace kxemu::user32 {

namespace {

// Class atoms come from the range Windows uses for string atoms.
ATOM nextAtom = 0xC000;

// A pointer with nothing above its low 16 bits holds an atom packed by MAKEINTATOM, not a string
// address.
bool isAtom(LPCSTR nameOrAtom) { return (reinterpret_cast<ULONG_PTR>(nameOrAtom) >> 16) == 0; }

ATOM registerClass(const WNDCLASSEXA& wc) {
  // A new class must be named by a string. Negative extra sizes are refused because windowExtra is
  // later cast to std::size_t to size each window's extra bytes.
  if (wc.lpszClassName == nullptr || isAtom(wc.lpszClassName) || wc.cbWndExtra < 0 || wc.cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  // The duplicate check goes through findClass, so a global class of the same name from another
  // instance also counts as existing.
  const auto existing = findClass(system, lock, wc.lpszClassName, wc.hInstance);
  if (existing) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto windowClass = std::make_shared<WindowClass>();
  // Atoms rise by one per registration and are not handed out again after a class is unregistered.
  windowClass->atom = nextAtom++;
  windowClass->name = wc.lpszClassName;
  windowClass->instance = wc.hInstance;
  windowClass->style = wc.style;
  windowClass->proc = wc.lpfnWndProc;
  windowClass->windowExtra = wc.cbWndExtra;
  windowClass->cursor = wc.hCursor;
  windowClass->background = wc.hbrBackground;
  system.classes.push_back(windowClass);
  return windowClass->atom;
}

} // namespace

bool namesClass(const WindowClass& windowClass, LPCSTR nameOrAtom) {
  if (isAtom(nameOrAtom)) {
    // Only the low 16 bits are compared, matching how the atom was packed into the pointer.
    return windowClass.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom));
  }
  return strcasecmp(windowClass.name.c_str(), nameOrAtom) == 0;
}

std::shared_ptr<WindowClass> findClass(WindowSystem& system, const Lock&, LPCSTR nameOrAtom,
                                       HINSTANCE instance) {
  if (nameOrAtom == nullptr) {
    return nullptr;
  }
  std::shared_ptr<WindowClass> global;
  // An exact instance match returns at once. A matching global class is only remembered, the last
  // one found winning, and is returned when no exact match exists.
  for (const auto& windowClass : system.classes) {
    if (!namesClass(*windowClass, nameOrAtom)) {
      continue;
    }
    if (windowClass->instance == instance) {
      return windowClass;
    }
    if ((windowClass->style & CS_GLOBALCLASS) != 0) {
      global = windowClass;
    }
  }
  return global;
}

} // namespace kxemu::user32

using namespace kxemu::user32;

extern "C" ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass) {
  // cbSize must equal this build's WNDCLASSEXA size exactly; any other value is refused.
  if (lpWndClass == nullptr || lpWndClass->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return registerClass(*lpWndClass);
}

extern "C" ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
  if (lpWndClass == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Widens the older structure into WNDCLASSEXA with no small icon, so both entry points share the
  // same checks in registerClass.
  const WNDCLASSEXA wc{sizeof(WNDCLASSEXA),      lpWndClass->style,         lpWndClass->lpfnWndProc,
                       lpWndClass->cbClsExtra,   lpWndClass->cbWndExtra,    lpWndClass->hInstance,
                       lpWndClass->hIcon,        lpWndClass->hCursor,       lpWndClass->hbrBackground,
                       lpWndClass->lpszMenuName, lpWndClass->lpszClassName, nullptr};
  return registerClass(wc);
}

extern "C" BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  // Unlike findClass, this matches only a class of exactly this instance; a global class that
  // another instance registered is not removed here.
  const auto it = std::find_if(system.classes.begin(), system.classes.end(), [&](const auto& windowClass) {
    return lpClassName != nullptr && windowClass->instance == hInstance &&
           namesClass(*windowClass, lpClassName);
  });
  if (it == system.classes.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if ((*it)->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  system.classes.erase(it);
  return TRUE;
}

extern "C" int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  const Window* window = system.find(lock, hWnd);
  // Tested before the null check, so the desktop handle gets a fixed class name without a Window
  // record.
  if (hWnd == desktopHandle()) {
    return copyTruncated("#32769", lpClassName, nMaxCount);
  }
  if (window == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return copyTruncated(window->windowClass->name, lpClassName, nMaxCount);
}
