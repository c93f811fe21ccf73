/*
 * Wraps one device context for drawing. The constructor, setPen, selectBrush and selectFont each
 * create a platform object and hand it to select, which remembers the object the context held
 * first and deletes the painter's previous one; the destructor puts the remembered objects back
 * and deletes the painter's own. Lines, outlines and circles draw with whatever pen is currently
 * selected, so a setPen must come first. Every drawing call does nothing when the context is null,
 * and the palette-based ones (bevel, focusRect, drawTick) do nothing without a store.
 */
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/resource_store.h>
#include <driver/toolkit/painter.h>

#include <algorithm>
#include <vector>

KxPainter::KxPainter(KxResourceStore* store, HDC dc, const KxFont& font) : dc_(dc), store_(store) {
  selectFont(font);
}

// Each kind is restored separately; a kind the painter never selected is left as it is.
KxPainter::~KxPainter() {
  restore(pen_, savedPen_);
  restore(font_, savedFont_);
  restore(brush_, savedBrush_);
}

// The painter's previous object is deleted only after the new one has taken its place, because a
// platform object still selected into a context cannot be deleted. A failed selection deletes
// created and keeps the current object.
void KxPainter::select(HGDIOBJ created, HGDIOBJ& current, HGDIOBJ& saved) {
  if (created == nullptr) {
    return;
  }
  HGDIOBJ previous = SelectObject(dc_, created);
  if (previous == nullptr) {
    DeleteObject(created); // not selected, so not the painter's to track
    return;
  }
  if (current == nullptr) {
    saved = previous;
  } else {
    DeleteObject(current);
  }
  current = created;
}

// saved goes back in before current is deleted, for the same reason select waits. When current is
// null, saved was never filled and is not used.
void KxPainter::restore(HGDIOBJ& current, HGDIOBJ saved) {
  if (current == nullptr) {
    return;
  }
  SelectObject(dc_, saved);
  DeleteObject(current);
  current = nullptr;
}

void KxPainter::selectFont(const KxFont& font) {
  if (dc_ == nullptr) {
    return;
  }
  // A negative height asks for the character height, without internal leading.
  select(CreateFontA(-font.height(), 0, 0, 0, font.isBold() ? FW_BOLD : FW_NORMAL,
                     font.isItalic() ? TRUE : FALSE, font.isUnderline() ? TRUE : FALSE,
                     font.isStrikeout() ? TRUE : FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.face().text()),
         font_, savedFont_);
}

void KxPainter::setPen(const KxColour& colour) {
  if (dc_ == nullptr) {
    return;
  }
  select(CreatePen(PS_SOLID, 1, colour.value()), pen_, savedPen_);
}

void KxPainter::selectBrush(const KxColour& colour) {
  if (dc_ == nullptr) {
    return;
  }
  select(CreateSolidBrush(colour.value()), brush_, savedBrush_);
}

// Sets the start point for the next lineTo; line and outline rely on this.
void KxPainter::moveTo(std::int32_t x, std::int32_t y) {
  if (dc_ != nullptr) {
    MoveToEx(dc_, x, y, nullptr);
  }
}

void KxPainter::lineTo(std::int32_t x, std::int32_t y) {
  if (dc_ != nullptr) {
    LineTo(dc_, x, y);
  }
}

// Leaves the current position at (x2, y2), and the pen is whatever was last set.
void KxPainter::line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  moveTo(x1, y1);
  lineTo(x2, y2);
}

void KxPainter::line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     const KxColour& colour) {
  setPen(colour);
  line(x1, y1, x2, y2);
}

void KxPainter::fillRect(const KxRect& rect, const KxColour& colour) {
  if (dc_ == nullptr) {
    return;
  }
  HBRUSH brush = CreateSolidBrush(colour.value());
  if (brush == nullptr) {
    return;
  }
  const RECT edges = rect.edges();
  FillRect(dc_, &edges, brush);
  DeleteObject(brush);
}

// The last column and row are one less than right() and bottom(). Because lineTo leaves out its
// end point, the closing stroke stops just short of (x, bottom), which the first stroke has
// already drawn.
void KxPainter::outline(const KxRect& rect) {
  const std::int32_t right = rect.right() - 1;
  const std::int32_t bottom = rect.bottom() - 1;
  moveTo(rect.x, bottom);
  lineTo(rect.x, rect.y);
  lineTo(right, rect.y);
  lineTo(right, bottom);
  lineTo(rect.x, bottom);
}

void KxPainter::outline(const KxRect& rect, const KxColour& colour) {
  setPen(colour);
  outline(rect);
}

// The pen changes at the top-right corner. Since lineTo leaves out its end point, the pixel at
// (right, y) is drawn in bottomRight, and the start pixel (x, bottom) is drawn in topLeft.
void KxPainter::edge(const KxRect& rect, const KxColour& topLeft, const KxColour& bottomRight) {
  const std::int32_t right = rect.right() - 1;
  const std::int32_t bottom = rect.bottom() - 1;
  moveTo(rect.x, bottom);
  setPen(topLeft);
  lineTo(rect.x, rect.y);
  lineTo(right, rect.y);
  setPen(bottomRight);
  lineTo(right, bottom);
  lineTo(rect.x, bottom);
}

void KxPainter::bevel(const KxRect& rect, bool raised) {
  if (store_ == nullptr) {
    return;
  }
  const KxColour light = store_->colour(1);
  const KxColour dark = store_->colour(2);
  edge(rect, raised ? light : dark, raised ? dark : light);
}

void KxPainter::focusRect(const KxRect& rect) {
  if (store_ != nullptr) {
    outline(rect, store_->colour(9));
  }
}

// The start and end points of the arc are the same, so the whole circle outline is drawn in the
// current pen.
void KxPainter::circle(std::int32_t cx, std::int32_t cy, std::int32_t r) {
  if (dc_ != nullptr) {
    Arc(dc_, cx - r, cy - r, cx + r, cy + r, cx + r, cy, cx + r, cy);
  }
}

// The outline uses the current pen, which this call does not set; only the fill takes colour.
void KxPainter::fillCircle(std::int32_t cx, std::int32_t cy, std::int32_t r, const KxColour& colour) {
  if (dc_ == nullptr) {
    return;
  }
  selectBrush(colour);
  Ellipse(dc_, cx - r, cy - r, cx + r, cy + r);
}

// Copies the points into the platform's point type. A filled polygon has its edge and its inside
// in the same colour, and with alternate fill the overlaps of a self-crossing shape are left
// unfilled.
void KxPainter::polygon(const KxPoint* points, std::int32_t n, const KxColour& colour, bool filled) {
  if (dc_ == nullptr || points == nullptr || n <= 0) {
    return;
  }
  std::vector<POINT> vertices(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    vertices[static_cast<std::size_t>(i)] = POINT{points[i].x, points[i].y};
  }
  setPen(colour);
  if (filled) {
    selectBrush(colour);
    SetPolyFillMode(dc_, ALTERNATE);
    Polygon(dc_, vertices.data(), n);
  } else {
    Polyline(dc_, vertices.data(), n);
  }
}

// Vertical placement applies only to single-line text. Any vertical value other than 0 or 1 adds
// no flag, which leaves the text at the top; any horizontal value other than 1 or 2 leaves it on
// the left. A length of -1 draws up to the terminating zero.
void KxPainter::drawText(const KxRect& rect, const KxString& text, std::int32_t vertical,
                         std::int32_t horizontal, bool wrap, bool ellipsis) {
  if (dc_ == nullptr) {
    return;
  }
  UINT flags = DT_NOCLIP;
  if (ellipsis) {
    flags |= DT_END_ELLIPSIS;
  }
  if (wrap) {
    flags |= DT_WORDBREAK;
  } else {
    flags |= DT_SINGLELINE;
    if (vertical == 0) {
      flags |= DT_BOTTOM;
    } else if (vertical == 1) {
      flags |= DT_VCENTER;
    }
  }
  if (horizontal == 1) {
    flags |= DT_CENTER;
  } else if (horizontal == 2) {
    flags |= DT_RIGHT;
  }
  RECT edges = rect.edges();
  DrawTextA(dc_, text.text(), -1, &edges, flags);
}

void KxPainter::setTextColour(const KxColour& colour) {
  if (dc_ != nullptr) {
    SetTextColor(dc_, colour.value());
  }
}

void KxPainter::setBackColour(const KxColour& colour) {
  if (dc_ != nullptr) {
    SetBkColor(dc_, colour.value());
  }
}

// Measures with the currently selected font; answers 0 when there is no context or the measurement
// fails.
std::int32_t KxPainter::textHeight(const KxString& text) {
  SIZE size{};
  if (dc_ == nullptr || !GetTextExtentPoint32A(dc_, text.text(), text.length(), &size)) {
    return 0;
  }
  return size.cy;
}

std::int32_t KxPainter::textWidth(const KxString& text) {
  SIZE size{};
  if (dc_ == nullptr || !GetTextExtentPoint32A(dc_, text.text(), text.length(), &size)) {
    return 0;
  }
  return size.cx;
}

// Draws two strokes, the second one pixel to the left, to give a thickness of two. In a 16 by 16
// rectangle at (0, 0), the first stroke runs (3,8) to (8,13) to (13,1) and the second runs (2,8)
// to (7,13) to (12,1).
void KxPainter::drawTick(const KxRect& rect, std::int32_t paletteIndex) {
  if (store_ == nullptr) {
    return;
  }
  const std::int32_t x = rect.x;
  const std::int32_t y = rect.y;
  const std::int32_t w = rect.width;
  const std::int32_t h = rect.height;
  setPen(store_->colour(paletteIndex));
  line(x + 3, y + h / 2, x + w / 2, y + h - 3);
  line(x + w / 2, y + h - 3, x + w - 3, y + 1);
  line(x + 2, y + h / 2, x + w / 2 - 1, y + h - 3);
  line(x + w / 2 - 1, y + h - 3, x + w - 4, y + 1);
}

void KxPainter::drawBitmap(const KxBitmapResource* bitmap, const KxRect& rect) {
  if (bitmap == nullptr || dc_ == nullptr || bitmap->pixels() == nullptr) {
    return;
  }
  // Clips the copy to the smaller size. A 40 by 30 bitmap in a 20 by 10 rectangle copies 20 by 10,
  // starting at source row 30 - 10 = 20 counted from the bottom, which is the top ten rows.
  const std::int32_t width = std::min(bitmap->width(), rect.width);
  const std::int32_t height = std::min(bitmap->height(), rect.height);
  if (width <= 0 || height <= 0) {
    return;
  }
  // A positive height declares bottom-up rows of 32 bits, so pixels must hold width * height * 4
  // bytes. All rows are passed in, and the source offsets choose which part is drawn.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = bitmap->width();
  info.bmiHeader.biHeight = bitmap->height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(bitmap->width()) * static_cast<DWORD>(bitmap->height()) * 4;
  // The rows are stored bottom-up, so the top rows start at height - h' from the bottom.
  SetDIBitsToDevice(dc_, rect.x, rect.y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0,
                    bitmap->height() - height, 0, static_cast<UINT>(bitmap->height()), bitmap->pixels(),
                    &info, DIB_RGB_COLORS);
}
