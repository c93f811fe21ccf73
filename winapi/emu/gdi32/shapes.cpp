// Rectangle, Ellipse, Arc, FillRect and single pixels.
#include "drawing.h"
#include "rasterize.h"

#include <algorithm>
#include <cmath>

using namespace kxemu;
using namespace kxemu::gdi32;

namespace {

// The device rectangle of logical corners in either order; right and bottom exclusive.
RECT deviceBox(const Raster& raster, int x1, int y1, int x2, int y2) {
  const POINT a = toDevice(raster, x1, y1);
  const POINT b = toDevice(raster, x2, y2);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool emptyBox(const RECT& box) { return box.left == box.right || box.top == box.bottom; }

RECT inclusiveBox(const RECT& box) { return RECT{box.left, box.top, box.right - 1, box.bottom - 1}; }

// Counter-clockwise angle from direction `from` to direction `to` (y pointing up), in [0, 2 pi).
double angleBetween(long long fromX, long long fromY, long long toX, long long toY) {
  const double cross = static_cast<double>(fromX) * static_cast<double>(toY) -
                       static_cast<double>(fromY) * static_cast<double>(toX);
  const double dot = static_cast<double>(fromX) * static_cast<double>(toX) +
                     static_cast<double>(fromY) * static_cast<double>(toY);
  const double angle = std::atan2(cross, dot);
  return angle < 0 ? angle + 2 * M_PI : angle;
}

} // namespace

extern "C" BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return withRaster(hdc, FALSE, [&](DeviceContext& dc, const Raster& raster) {
    const RECT box = deviceBox(raster, left, top, right, bottom);
    if (emptyBox(box)) {
      return TRUE;
    }
    const auto pen = penPixel(dc.state);
    if (auto fill = brushPixel(dc.state.brush.get())) {
      // Without a pen the fill keeps to the same box less its right and bottom pixels.
      const RECT inside = pen ? RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}
                              : RECT{box.left, box.top, box.right - 1, box.bottom - 1};
      raster.fillRect(inside, *fill);
    }
    if (pen) {
      raster.fillSpan(box.top, box.left, box.right, *pen);
      raster.fillSpan(box.bottom - 1, box.left, box.right, *pen);
      raster.fillRect(RECT{box.left, box.top, box.left + 1, box.bottom}, *pen);
      raster.fillRect(RECT{box.right - 1, box.top, box.right, box.bottom}, *pen);
    }
    return TRUE;
  });
}

extern "C" BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return withRaster(hdc, FALSE, [&](DeviceContext& dc, const Raster& raster) {
    const RECT box = deviceBox(raster, left, top, right, bottom);
    if (emptyBox(box)) {
      return TRUE;
    }
    const std::vector<POINT> outline = ellipseOutline(inclusiveBox(box));
    if (auto fill = brushPixel(dc.state.brush.get()); fill && !outline.empty()) {
      // Each row is filled between its outermost outline pixels.
      const int rows = box.bottom - box.top;
      std::vector<LONG> first(static_cast<std::size_t>(rows), box.right);
      std::vector<LONG> last(static_cast<std::size_t>(rows), box.left - 1);
      for (const POINT& p : outline) {
        const auto row = static_cast<std::size_t>(p.y - box.top);
        if (row < first.size()) {
          first[row] = std::min(first[row], p.x);
          last[row] = std::max(last[row], p.x);
        }
      }
      for (int row = 0; row < rows; ++row) {
        if (first[static_cast<std::size_t>(row)] <= last[static_cast<std::size_t>(row)]) {
          raster.fillSpan(box.top + row, first[static_cast<std::size_t>(row)],
                          last[static_cast<std::size_t>(row)] + 1, *fill);
        }
      }
    }
    if (auto pen = penPixel(dc.state)) {
      for (const POINT& p : outline) {
        raster.plot(p.x, p.y, *pen);
      }
    }
    return TRUE;
  });
}

// The part of the ellipse counter-clockwise from the start radial up to the end radial;
// the whole ellipse when both radials point the same way.
extern "C" BOOL WINAPI Arc(HDC hdc, int left, int top, int right, int bottom, int startX, int startY,
                           int endX, int endY) {
  return withRaster(hdc, FALSE, [&](DeviceContext& dc, const Raster& raster) {
    const RECT box = deviceBox(raster, left, top, right, bottom);
    const auto pen = penPixel(dc.state);
    if (emptyBox(box) || !pen) {
      return TRUE;
    }
    // Directions from the centre of the outline's pixels, in doubled coordinates, y up.
    const long long centreX = static_cast<long long>(box.left) + box.right - 1;
    const long long centreY = static_cast<long long>(box.top) + box.bottom - 1;
    auto direction = [&](POINT p, long long& x, long long& y) {
      x = 2LL * p.x - centreX;
      y = centreY - 2LL * p.y;
      if (x == 0 && y == 0) {
        x = 1; // a radial through the centre points east
      }
    };
    long long sx, sy, ex, ey;
    direction(toDevice(raster, startX, startY), sx, sy);
    direction(toDevice(raster, endX, endY), ex, ey);
    const bool whole = sx * ey - sy * ex == 0 && sx * ex + sy * ey > 0;
    const double sweep = whole ? 2 * M_PI : angleBetween(sx, sy, ex, ey);
    for (const POINT& p : ellipseOutline(inclusiveBox(box))) {
      long long px, py;
      direction(p, px, py);
      if (angleBetween(sx, sy, px, py) < sweep) {
        raster.plot(p.x, p.y, *pen);
      }
    }
    return TRUE;
  });
}

// As PatBlt, a rectangle given right to left or bottom to top covers the pixels from its
// right (bottom) edge exclusive to its left (top) edge inclusive.
extern "C" int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH brushHandle) {
  if (!rect) {
    return fail(ERROR_INVALID_PARAMETER, 0);
  }
  return withRaster(hdc, 0, [&](DeviceContext&, const Raster& raster) {
    auto brush = lookupObject<Brush>(brushHandle, GdiKind::Brush);
    if (!brush) {
      return fail(ERROR_INVALID_HANDLE, 0);
    }
    const POINT a = toDevice(raster, rect->left, rect->top);
    const POINT b = toDevice(raster, rect->right, rect->bottom);
    const RECT area{a.x <= b.x ? a.x : b.x + 1, a.y <= b.y ? a.y : b.y + 1, a.x <= b.x ? b.x : a.x + 1,
                    a.y <= b.y ? b.y : a.y + 1};
    if (auto fill = brushPixel(brush.get())) {
      raster.fillRect(area, *fill);
    }
    return 1;
  });
}

extern "C" COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF colour) {
  return withRaster(hdc, CLR_INVALID, [&](DeviceContext&, const Raster& raster) {
    const POINT p = toDevice(raster, x, y);
    if (!raster.visible(p.x, p.y)) {
      return CLR_INVALID;
    }
    raster.row(p.y)[p.x] = pixelOf(colour);
    return colour & 0xFFFFFFu;
  });
}

extern "C" COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  return withRaster(hdc, CLR_INVALID, [&](DeviceContext&, const Raster& raster) {
    const POINT p = toDevice(raster, x, y);
    if (!raster.visible(p.x, p.y)) {
      return CLR_INVALID;
    }
    return colourOf(raster.row(p.y)[p.x]);
  });
}
