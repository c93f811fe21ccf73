// DrawTextA: lines laid out in a rectangle, aligned, clipped to it unless DT_NOCLIP.
#include "drawing.h"
#include "text_layout.h"
#include "text_render.h"

#include <algorithm>
#include <cstring>

using namespace kxemu;
using namespace kxemu::gdi32;

extern "C" int WINAPI DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
  if (!text || !rect) {
    return fail(ERROR_INVALID_PARAMETER, 0);
  }
  const std::string_view all(text, count < 0 ? std::strlen(text) : static_cast<std::size_t>(count));
  return withDc(hdc, 0, [&](DeviceContext& dc) {
    const FontFace* face = selectedFace(dc);
    if (!face) {
      return fail(ERROR_FILE_NOT_FOUND, 0);
    }
    const TEXTMETRICA& m = face->metrics();
    const int lineHeight = m.tmHeight + ((format & DT_EXTERNALLEADING) ? m.tmExternalLeading : 0);
    if (all.empty()) {
      // Nothing to draw still reports one line's height; the rectangle measured shrinks to nothing.
      if (format & DT_CALCRECT) {
        rect->right = rect->left;
        rect->bottom = rect->top;
      }
      return lineHeight;
    }
    const std::vector<TextLine> lines = layoutText(all, format, rect->right - rect->left, *face);
    const int height = lineHeight * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
      int widest = 0;
      for (const TextLine& line : lines) {
        widest = std::max(widest, line.width);
      }
      rect->right = rect->left + widest;
      rect->bottom = rect->top + height;
      return height;
    }
    // Vertical alignment applies to a single line only; several lines start at the top.
    const bool single = (format & DT_SINGLELINE) != 0;
    int y = rect->top;
    if (single && (format & DT_VCENTER)) {
      y = rect->top + (rect->bottom - rect->top) / 2 - lineHeight / 2;
    } else if (single && (format & DT_BOTTOM)) {
      y = rect->bottom - lineHeight;
    }
    const int firstLine = y;
    Raster raster(dc);
    if (!(format & DT_NOCLIP)) {
      const POINT a = toDevice(raster, rect->left, rect->top);
      const POINT b = toDevice(raster, rect->right, rect->bottom);
      raster.intersectClip(RECT{a.x, a.y, b.x, b.y});
    }
    const TextPaint paint = textPaint(dc.state);
    for (const TextLine& line : lines) {
      int x = rect->left;
      if (format & DT_CENTER) {
        x = rect->left + (rect->right - rect->left - line.width) / 2;
      } else if (format & DT_RIGHT) {
        x = rect->right - line.width;
      }
      const POINT at = toDevice(raster, x, y);
      drawTextRun(raster, *face, line.text, at.x, at.y, paint, &line.marked);
      y += lineHeight;
    }
    // With a vertical alignment the result is where the text ends below the rectangle's top.
    return single && (format & (DT_VCENTER | DT_BOTTOM)) ? firstLine + height - rect->top : height;
  });
}
