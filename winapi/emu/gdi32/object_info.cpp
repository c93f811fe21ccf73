// GetObjectType and GetObjectA: what an object is and its logical description.
#include <winapi/emu/internal/errors.h>

#include "objects.h"

#include <algorithm>
#include <cstring>

using namespace kxemu;
using namespace kxemu::gdi32;

namespace {

// With a null buffer, returns the full record size. A size of 0 or less copies nothing. A smaller
// size truncates: 10 bytes of a 16-byte LOGPEN copies 10 and returns 10.
template <class Record>
int copyOut(const Record& record, int size, void* out) {
  if (!out) {
    return static_cast<int>(sizeof(Record));
  }
  if (size <= 0) {
    return 0;
  }
  const std::size_t n = std::min(sizeof(Record), static_cast<std::size_t>(size));
  std::memcpy(out, &record, n);
  return static_cast<int>(n);
}

BITMAP bitmapRecord(const Bitmap& bitmap) {
  BITMAP record{};
  record.bmWidth = bitmap.pixels->width;
  record.bmHeight = bitmap.pixels->height;
  // Rows of device bitmaps are padded to 16 bits, those of DIB sections to 32.
  const int rowBits = bitmap.pixels->width * bitmap.bitsPerPixel;
  // Example: width 3 at 24 bits is 72 bits, giving 12 bytes for a DIB section and 10 bytes for a
  // device bitmap.
  record.bmWidthBytes = bitmap.dibSection ? (rowBits + 31) / 32 * 4 : (rowBits + 15) / 16 * 2;
  record.bmPlanes = 1;
  record.bmBitsPixel = static_cast<WORD>(bitmap.bitsPerPixel);
  // Only DIB sections expose their pixel memory; device bitmaps report a null pointer.
  record.bmBits = bitmap.dibSection ? bitmap.pixels->pixels.data() : nullptr;
  return record;
}

int describeBitmap(const Bitmap& bitmap, int size, void* out) {
  const BITMAP record = bitmapRecord(bitmap);
  // A DIBSECTION is filled only when the buffer can hold all of it; otherwise just the BITMAP part
  // is copied, truncated to the size given.
  if (!bitmap.dibSection || !out || size < static_cast<int>(sizeof(DIBSECTION))) {
    return copyOut(record, size, out);
  }
  DIBSECTION section{};
  section.dsBm = record;
  section.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
  section.dsBmih.biWidth = record.bmWidth;
  // A negative biHeight marks rows stored top-down.
  section.dsBmih.biHeight = bitmap.bottomUp ? record.bmHeight : -record.bmHeight;
  section.dsBmih.biPlanes = 1;
  section.dsBmih.biBitCount = static_cast<WORD>(bitmap.bitsPerPixel);
  section.dsBmih.biCompression = BI_RGB;
  section.dsBmih.biSizeImage = static_cast<DWORD>(record.bmWidthBytes) * static_cast<DWORD>(record.bmHeight);
  return copyOut(section, size, out);
}

} // namespace

extern "C" DWORD WINAPI GetObjectType(HGDIOBJ handle) {
  GdiLock lock(gdiMutex());
  auto object = lookupObject(handle);
  if (!object) {
    return fail(ERROR_INVALID_HANDLE, 0u);
  }
  switch (object->kind) {
  case GdiKind::Pen:
    return OBJ_PEN;
  case GdiKind::Brush:
    return OBJ_BRUSH;
  case GdiKind::Font:
    return OBJ_FONT;
  case GdiKind::Bitmap:
    return OBJ_BITMAP;
  case GdiKind::DeviceContext:
    // Memory contexts report OBJ_MEMDC; every other target reports OBJ_DC.
    return static_cast<const DeviceContext&>(*object).target == DcTarget::Memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

extern "C" int WINAPI GetObjectA(HANDLE handle, int size, LPVOID out) {
  GdiLock lock(gdiMutex());
  auto object = lookupObject(handle);
  if (!object) {
    return fail(ERROR_INVALID_HANDLE, 0);
  }
  switch (object->kind) {
  case GdiKind::Pen: {
    const auto& pen = static_cast<const Pen&>(*object);
    // A pen's width goes in the x of lopnWidth; its y is always 0.
    return copyOut(LOGPEN{pen.style, POINT{pen.width, 0}, pen.colour}, size, out);
  }
  case GdiKind::Brush: {
    const auto& brush = static_cast<const Brush&>(*object);
    return copyOut(LOGBRUSH{brush.style, brush.colour, 0}, size, out);
  }
  case GdiKind::Font:
    return copyOut(static_cast<const Font&>(*object).logical, size, out);
  case GdiKind::Bitmap:
    return describeBitmap(static_cast<const Bitmap&>(*object), size, out);
  // A device context has no logical record, so it fails as an invalid handle.
  case GdiKind::DeviceContext:
    break;
  }
  return fail(ERROR_INVALID_HANDLE, 0);
}
