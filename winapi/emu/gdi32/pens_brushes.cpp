// Pens, solid brushes and the stock objects.
#include <winapi/emu/internal/errors.h>

#include "objects.h"

using namespace kxemu;
using namespace kxemu::gdi32;

namespace {

template <class Handle>
Handle insertOrFail(std::shared_ptr<GdiObject> object) {
  HGDIOBJ handle = insertObject(std::move(object));
  if (!handle) {
    return fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<Handle>(nullptr));
  }
  return static_cast<Handle>(handle);
}

} // namespace

extern "C" HGDIOBJ WINAPI GetStockObject(int index) {
  GdiLock lock(gdiMutex());
  auto object = stockObject(index);
  return object ? object->handle : nullptr;
}

// Every style but PS_NULL draws as a solid line one pixel wide: the system draws nothing else.
extern "C" HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) {
    return fail(ERROR_INVALID_PARAMETER, static_cast<HPEN>(nullptr));
  }
  GdiLock lock(gdiMutex());
  auto pen = std::make_shared<Pen>();
  pen->style = static_cast<UINT>(style);
  pen->width = width < 0 ? 0 : width;
  pen->colour = colour;
  return insertOrFail<HPEN>(pen);
}

extern "C" HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
  GdiLock lock(gdiMutex());
  auto brush = std::make_shared<Brush>();
  brush->colour = colour;
  return insertOrFail<HBRUSH>(brush);
}
