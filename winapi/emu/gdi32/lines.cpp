// LineTo, Polyline and Polygon: the current pen's outlines, the current brush's interiors.
#include "drawing.h"
#include "rasterize.h"

using namespace kxemu;
using namespace kxemu::gdi32;

namespace {

// The open path through the points with the pen, each segment without its end point.
void strokePath(const Raster& raster, const std::vector<POINT>& points, bool closed, std::uint32_t pixel) {
  // Fewer than two points draw nothing.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    drawLine(raster, points[i], points[i + 1], pixel);
  }
  // The closing segment runs from the last point back to the first.
  if (closed && points.size() > 1) {
    drawLine(raster, points.back(), points.front(), pixel);
  }
}

std::vector<POINT> devicePoints(const Raster& raster, const POINT* points, int count) {
  std::vector<POINT> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    out.push_back(toDevice(raster, points[i].x, points[i].y));
  }
  return out;
}

} // namespace

// The current position is stored in logical units and is updated even when the pen is null and
// nothing is drawn.
extern "C" BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  return withRaster(hdc, FALSE, [&](DeviceContext& dc, const Raster& raster) {
    if (auto pixel = penPixel(dc.state)) {
      drawLine(raster, toDevice(raster, dc.state.position.x, dc.state.position.y), toDevice(raster, x, y),
               *pixel);
    }
    dc.state.position = POINT{x, y};
    return TRUE;
  });
}

extern "C" BOOL WINAPI Polyline(HDC hdc, const POINT* points, int count) {
  // Two points are the fewest accepted; a single point is an error, not an empty line.
  if (!points || count < 2) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  return withRaster(hdc, FALSE, [&](DeviceContext& dc, const Raster& raster) {
    if (auto pixel = penPixel(dc.state)) {
      strokePath(raster, devicePoints(raster, points, count), false, *pixel);
    }
    return TRUE;
  });
}

extern "C" BOOL WINAPI Polygon(HDC hdc, const POINT* points, int count) {
  if (!points || count < 2) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  return withRaster(hdc, FALSE, [&](DeviceContext& dc, const Raster& raster) {
    const std::vector<POINT> device = devicePoints(raster, points, count);
    // The interior is filled before the outline, so the pen draws over the edge of the fill.
    if (auto pixel = brushPixel(dc.state.brush.get())) {
      fillPolygon(raster, device, dc.state.fillMode, *pixel);
    }
    if (auto pixel = penPixel(dc.state)) {
      strokePath(raster, device, true, *pixel);
    }
    return TRUE;
  });
}
