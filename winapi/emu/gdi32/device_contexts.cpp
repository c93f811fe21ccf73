// Device contexts: memory contexts, the display, window surfaces; SaveDC and RestoreDC.
#include <winapi/emu/internal/codepage.h>
#include <winapi/emu/internal/errors.h>
#include <winapi/emu/internal/window_dc.h>

#include "objects.h"

namespace kxemu::gdi32 {
namespace {

std::shared_ptr<Surface>& displaySlot() {
  // Allocated with new and never deleted, so the slot outlives any static destructor that might
  // reach it.
  static auto* slot = new std::shared_ptr<Surface>;
  return *slot;
}

HDC createDc(DcTarget target, std::shared_ptr<Surface> surface, POINT origin, std::vector<RECT> clip,
             HWND window) {
  auto dc = std::make_shared<DeviceContext>();
  dc->target = target;
  dc->state = defaultState(target);
  dc->surface = std::move(surface);
  dc->origin = origin;
  dc->clip = std::move(clip);
  dc->window = window;
  // Every state a context holds, current or saved, is retained once here or in SaveDC and released
  // once in destroyDc or RestoreDC. When insertion fails, the retain just taken is undone.
  retainState(dc->state);
  HGDIOBJ handle = insertObject(dc);
  if (!handle) {
    releaseState(dc->state);
    return fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<HDC>(nullptr));
  }
  return static_cast<HDC>(handle);
}

// The current state and every saved state are released before the handle is removed, so no retain
// is left behind.
void destroyDc(DeviceContext& dc) {
  releaseState(dc.state);
  for (const DcState& state : dc.saved) {
    releaseState(state);
  }
  dc.saved.clear();
  removeObject(dc.handle);
}

} // namespace

HDC openSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, std::vector<RECT> clip, HWND window) {
  GdiLock lock(gdiMutex());
  return createDc(DcTarget::WindowSurface, std::move(surface), origin, std::move(clip), window);
}

bool closeSurfaceDC(HDC handle) {
  GdiLock lock(gdiMutex());
  auto dc = lookupDc(handle);
  // Only window-surface contexts close here, and DeleteDC refuses exactly those, so each kind has
  // one way out.
  if (!dc || dc->target != DcTarget::WindowSurface) {
    return false;
  }
  destroyDc(*dc);
  return true;
}

std::shared_ptr<Surface> displaySurface() {
  GdiLock lock(gdiMutex());
  // The surface is created on first use with the screen size and desktop colour, and every later
  // call returns that same surface.
  if (!displaySlot()) {
    displaySlot() = std::make_shared<Surface>(kScreenWidth, kScreenHeight, kDesktopColour);
  }
  return displaySlot();
}

} // namespace kxemu::gdi32

using namespace kxemu;
using namespace kxemu::gdi32;

extern "C" HDC WINAPI CreateCompatibleDC(HDC hdc) {
  GdiLock lock(gdiMutex());
  // A null hdc is allowed, but a given one must be live. The new memory context starts with no
  // surface.
  if (hdc && !lookupDc(hdc)) {
    return fail(ERROR_INVALID_HANDLE, static_cast<HDC>(nullptr));
  }
  return createDc(DcTarget::Memory, nullptr, POINT{}, {}, nullptr);
}

extern "C" HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const void*) {
  // Only the display exists: "DISPLAY" as the driver, or as the device without one.
  const char* name = driver ? driver : device;
  if (!name || !equalsIgnoreCase(name, "DISPLAY")) {
    return fail(ERROR_INVALID_PARAMETER, static_cast<HDC>(nullptr));
  }
  // displaySurface takes the GDI mutex itself, so it is called before this function takes the
  // lock.
  auto screen = displaySurface();
  GdiLock lock(gdiMutex());
  return createDc(DcTarget::Display, std::move(screen), POINT{}, {}, nullptr);
}

extern "C" BOOL WINAPI DeleteDC(HDC hdc) {
  GdiLock lock(gdiMutex());
  auto dc = lookupDc(hdc);
  // A window's context goes back with ReleaseDC or EndPaint, never with DeleteDC.
  if (!dc || dc->target == DcTarget::WindowSurface) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  destroyDc(*dc);
  return TRUE;
}

extern "C" int WINAPI SaveDC(HDC hdc) {
  GdiLock lock(gdiMutex());
  auto dc = lookupDc(hdc);
  if (!dc) {
    return fail(ERROR_INVALID_HANDLE, 0);
  }
  dc->saved.push_back(dc->state);
  retainState(dc->state);
  // Returns the new depth of the saved stack, so the first SaveDC returns 1.
  return static_cast<int>(dc->saved.size());
}

extern "C" BOOL WINAPI RestoreDC(HDC hdc, int savedDc) {
  GdiLock lock(gdiMutex());
  auto dc = lookupDc(hdc);
  if (!dc) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  // Levels count from 1 (the first SaveDC); a negative one counts back from the latest.
  const int count = static_cast<int>(dc->saved.size());
  // With three saved states, -1 gives level 3 (the latest), -3 gives 1 and -4 gives 0, which
  // fails; 0 always fails.
  const int level = savedDc < 0 ? count + 1 + savedDc : savedDc;
  if (savedDc == 0 || level < 1 || level > count) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  releaseState(dc->state);
  // The chosen saved state becomes current and takes over its retain, and the states above it are
  // released. With count 3 and level 2, saved[1] becomes current, saved[2] is released and the
  // stack shrinks to 1.
  dc->state = dc->saved[static_cast<std::size_t>(level - 1)];
  for (int i = level; i < count; ++i) {
    releaseState(dc->saved[static_cast<std::size_t>(i)]);
  }
  dc->saved.resize(static_cast<std::size_t>(level - 1));
  return TRUE;
}

extern "C" HWND WINAPI WindowFromDC(HDC hdc) {
  GdiLock lock(gdiMutex());
  auto dc = lookupDc(hdc);
  // Null for an unknown handle or a context with no window, and no error is set.
  return dc ? dc->window : nullptr;
}

extern "C" BOOL WINAPI GdiFlush() { return TRUE; } // drawing is never batched here
