#pragma once

// GDI objects and the process's GDI handle table (internal to gdi32).
//
// Pens, brushes, fonts, bitmaps and device contexts share one table, apart from the kernel's
// handles. Every gdi32 entry point holds the GDI mutex for its whole call, so the objects
// need no locks of their own. An object counts its selections: each device context state
// that holds it, the current one and those kept by SaveDC; DeleteObject refuses an object
// while that count is not zero, as Windows documents.
#include <winapi/emu/internal/surface.h>
#include <winapi/include/winapi.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kxemu::gdi32 {

class FontFace;

enum class GdiKind { Pen, Brush, Font, Bitmap, DeviceContext };

struct GdiObject {
  explicit GdiObject(GdiKind k) : kind(k) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  virtual ~GdiObject() = default;

  GdiKind kind;
  bool stock = false; // never deleted, never counted
  int selections = 0;
  HGDIOBJ handle = nullptr;
};

struct Pen : GdiObject {
  Pen() : GdiObject(GdiKind::Pen) {}
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct Brush : GdiObject {
  Brush() : GdiObject(GdiKind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF colour = 0;
};

struct Font : GdiObject {
  Font() : GdiObject(GdiKind::Font) {}
  LOGFONTA logical{};
  std::shared_ptr<const FontFace> face; // realised on first use
};

// A bitmap's pixels are kept in the row order of its memory: a bottom-up DIB section holds
// its last row first, exactly as the pointer CreateDIBSection hands out shows them.
struct Bitmap : GdiObject {
  Bitmap() : GdiObject(GdiKind::Bitmap) {}
  std::shared_ptr<Surface> pixels;
  bool bottomUp = false;
  bool dibSection = false;
  int bitsPerPixel = 32;
};

struct DcState {
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Bitmap> bitmap; // memory device contexts only
  COLORREF textColour = 0x000000;
  COLORREF backColour = 0xFFFFFF;
  int backMode = OPAQUE;
  int fillMode = ALTERNATE;
  POINT position{};
};

enum class DcTarget { Memory, Display, WindowSurface };

struct DeviceContext : GdiObject {
  DeviceContext() : GdiObject(GdiKind::DeviceContext) {}
  DcTarget target = DcTarget::Memory;
  DcState state;
  std::vector<DcState> saved;
  // Display and window surface contexts draw on this surface, clipped to `clip` (surface
  // pixels, disjoint), with logical (0, 0) at `origin`.
  std::shared_ptr<Surface> surface;
  std::vector<RECT> clip;
  POINT origin{};
  HWND window = nullptr;
};

// The mutex every entry point holds.
std::mutex& gdiMutex();
using GdiLock = std::lock_guard<std::mutex>;

// The table. insert gives the object its handle; null when the table is full.
HGDIOBJ insertObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> lookupObject(HGDIOBJ handle);
void removeObject(HGDIOBJ handle);
std::size_t liveObjectCount();

template <class T>
std::shared_ptr<T> lookupObject(HGDIOBJ handle, GdiKind kind) {
  auto object = lookupObject(handle);
  if (!object || object->kind != kind) {
    return nullptr;
  }
  return std::static_pointer_cast<T>(object);
}

inline std::shared_ptr<DeviceContext> lookupDc(HDC dc) {
  return lookupObject<DeviceContext>(static_cast<HGDIOBJ>(dc), GdiKind::DeviceContext);
}

// The stock object of GetStockObject's index, or null for an index without one.
std::shared_ptr<GdiObject> stockObject(int index);
// The 1 x 1 monochrome bitmap a new memory device context holds.
std::shared_ptr<Bitmap> stockBitmap();

// A fresh state with the default objects (black pen, white brush, system font).
DcState defaultState(DcTarget target);
// Selection bookkeeping for every object a state holds.
void retainState(const DcState& state);
void releaseState(const DcState& state);

// Pixel value (0x00RRGGBB) of a COLORREF (0x00BBGGRR, flag byte ignored).
inline std::uint32_t pixelOf(COLORREF colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
inline COLORREF colourOf(std::uint32_t pixel) { return pixelOf(pixel & 0xFFFFFFu); }

} // namespace kxemu::gdi32
