// SelectObject, DeleteObject and what a device context holds.
#include <winapi/emu/internal/errors.h>

#include "objects.h"

using namespace kxemu;
using namespace kxemu::gdi32;

namespace {

template <class T>
HGDIOBJ swapSelected(std::shared_ptr<T>& slot, const std::shared_ptr<GdiObject>& object) {
  auto previous = slot;
  slot = std::static_pointer_cast<T>(object);
  ++slot->selections;
  if (previous) {
    --previous->selections;
    return previous->handle;
  }
  return nullptr;
}

} // namespace

extern "C" HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ handle) {
  GdiLock lock(gdiMutex());
  auto dc = lookupDc(hdc);
  auto object = lookupObject(handle);
  if (!dc || !object) {
    return fail(ERROR_INVALID_HANDLE, static_cast<HGDIOBJ>(nullptr));
  }
  switch (object->kind) {
  case GdiKind::Pen:
    return swapSelected(dc->state.pen, object);
  case GdiKind::Brush:
    return swapSelected(dc->state.brush, object);
  case GdiKind::Font:
    return swapSelected(dc->state.font, object);
  case GdiKind::Bitmap:
    // Bitmaps go into memory contexts only, and into one context at a time.
    if (dc->target != DcTarget::Memory) {
      // A non-memory context refuses with null and sets no error code.
      return nullptr;
    }
    // A bitmap already selected elsewhere is refused, unless it is the one this context holds or
    // the stock bitmap that new memory contexts share.
    if (dc->state.bitmap != object && object->selections > 0 && !object->stock) {
      return nullptr;
    }
    return swapSelected(dc->state.bitmap, object);
  // A device context cannot be selected; it falls through to ERROR_INVALID_HANDLE.
  case GdiKind::DeviceContext:
    break;
  }
  return fail(ERROR_INVALID_HANDLE, static_cast<HGDIOBJ>(nullptr));
}

extern "C" BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  GdiLock lock(gdiMutex());
  auto object = lookupObject(handle);
  if (!object || object->kind == GdiKind::DeviceContext) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  if (object->stock) {
    // Stock objects report success and stay in the table.
    return TRUE;
  }
  if (object->selections > 0) {
    // A still-selected object gives FALSE without an error code and stays in the table.
    return FALSE;
  }
  removeObject(handle);
  return TRUE;
}

extern "C" HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  GdiLock lock(gdiMutex());
  auto dc = lookupDc(hdc);
  if (!dc) {
    return fail(ERROR_INVALID_HANDLE, static_cast<HGDIOBJ>(nullptr));
  }
  const GdiObject* current = nullptr;
  switch (type) {
  case OBJ_PEN:
    current = dc->state.pen.get();
    break;
  case OBJ_BRUSH:
    current = dc->state.brush.get();
    break;
  case OBJ_FONT:
    current = dc->state.font.get();
    break;
  case OBJ_BITMAP:
    current = dc->state.bitmap.get();
    break;
  default:
    return fail(ERROR_INVALID_PARAMETER, static_cast<HGDIOBJ>(nullptr));
  }
  // An empty slot gives null without an error code.
  return current ? current->handle : nullptr;
}
