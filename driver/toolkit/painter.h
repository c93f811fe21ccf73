#pragma once

#include <driver/toolkit/colour.h>
#include <driver/toolkit/font.h>
#include <driver/toolkit/rect.h>
#include <kxtools/inc/kxstring.h>
#include <winapi/include/winapi.h>

#include <cstdint>

class KxBitmapResource;
class KxResourceStore;

// A short-lived drawing context over one platform device context, with the palette of a
// resource store. Every pen, brush and font it creates is selected at once, deleted when
// a later one of its kind replaces it, and on destruction the objects the device context
// held before are selected back and the painter's own deleted.
class KxPainter {
public:
  KxPainter(KxResourceStore* store, HDC dc, const KxFont& font);
  KxPainter(const KxPainter&) = delete;
  KxPainter& operator=(const KxPainter&) = delete;
  virtual ~KxPainter();

  void selectFont(const KxFont& font);
  void setPen(const KxColour& colour);
  void selectBrush(const KxColour& colour);

  void moveTo(std::int32_t x, std::int32_t y);
  // The end point is not drawn.
  void lineTo(std::int32_t x, std::int32_t y);
  void line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const KxColour& colour);

  void fillRect(const KxRect& rect, const KxColour& colour);
  void outline(const KxRect& rect);
  void outline(const KxRect& rect, const KxColour& colour);
  // Left and top edges in topLeft, right and bottom edges in bottomRight.
  void edge(const KxRect& rect, const KxColour& topLeft, const KxColour& bottomRight);
  // Palette 1 top-left and 2 bottom-right when raised, the other way round when sunken.
  void bevel(const KxRect& rect, bool raised);
  // A one-pixel outline in palette colour 9.
  void focusRect(const KxRect& rect);
  void circle(std::int32_t cx, std::int32_t cy, std::int32_t r);
  void fillCircle(std::int32_t cx, std::int32_t cy, std::int32_t r, const KxColour& colour);
  // A closed, filled polygon (alternate fill) or an open polyline.
  void polygon(const KxPoint* points, std::int32_t n, const KxColour& colour, bool filled);

  // vertical: 0 bottom, 1 centre, 2 top (ignored when wrapping); horizontal: 0 left,
  // 1 centre, 2 right.
  void drawText(const KxRect& rect, const KxString& text, std::int32_t vertical, std::int32_t horizontal,
                bool wrap, bool ellipsis);
  void setTextColour(const KxColour& colour);
  void setBackColour(const KxColour& colour);
  std::int32_t textHeight(const KxString& text);
  std::int32_t textWidth(const KxString& text);

  // A tick two pixels thick in palette colour paletteIndex.
  void drawTick(const KxRect& rect, std::int32_t paletteIndex);
  // The bitmap's top-left part that fits the rectangle, unscaled.
  void drawBitmap(const KxBitmapResource* bitmap, const KxRect& rect);

  HDC dc() const { return dc_; }
  KxResourceStore* store() const { return store_; }

private:
  // Selects created (when the platform gave one) in place of current; the first object
  // displaced is kept in saved, later ones were the painter's own and are deleted.
  void select(HGDIOBJ created, HGDIOBJ& current, HGDIOBJ& saved);
  void restore(HGDIOBJ& current, HGDIOBJ saved);

  HDC dc_;
  KxResourceStore* store_;
  HGDIOBJ savedPen_ = nullptr;
  HGDIOBJ savedFont_ = nullptr;
  HGDIOBJ savedBrush_ = nullptr;
  HGDIOBJ pen_ = nullptr;
  HGDIOBJ font_ = nullptr;
  HGDIOBJ brush_ = nullptr;
};
