#pragma once

// Windows' pixel rules for the primitives, in device pixels (internal to gdi32).
#include "raster.h"

#include <vector>

namespace kxemu::gdi32 {

// A line from `from` to `to` without its end point. Each step along the major axis lights
// one pixel; the minor coordinate is the exact one rounded to nearest, halves toward the
// smaller coordinate, as Windows draws them.
void drawLine(const Raster& raster, POINT from, POINT to, std::uint32_t pixel);

// The inside of a closed polygon: pixel (x, y) is inside when its corner point lies inside
// the outline, or on an edge to its left or top (right and bottom edges excluded).
// fillMode is ALTERNATE or WINDING.
void fillPolygon(const Raster& raster, const std::vector<POINT>& points, int fillMode, std::uint32_t pixel);

// The outline of the ellipse that touches the pixels left..right and top..bottom
// (inclusive), as A. Zingl's rasterising of an ellipse in a rectangle gives it: each
// pixel once, connected through corners. Empty for a rectangle more than kMaxEllipseSide
// pixels across, which is not drawn.
constexpr LONG kMaxEllipseSide = 65535;
std::vector<POINT> ellipseOutline(const RECT& inclusive);

} // namespace kxemu::gdi32
