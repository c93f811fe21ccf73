// Polygon interiors by scan lines over the edges, in alternate or winding mode.
#include "rasterize.h"

#include <algorithm>

namespace kxemu::gdi32 {
namespace {

// Endpoints are stored top first; direction keeps the original orientation for winding mode.
struct Edge {
  long long x0, y0, x1, y1; // y0 < y1
  int direction;            // +1 downwards, -1 upwards
};

struct Crossing {
  long long x;
  int direction;
};

// Division truncates toward zero, so only a positive remainder needs rounding up: 7/2 gives 4, and
// -7/2 gives -3.
long long ceilDiv(long long value, long long divisor) { // divisor > 0
  const long long q = value / divisor;
  return (value % divisor > 0) ? q + 1 : q;
}

} // namespace

void fillPolygon(const Raster& raster, const std::vector<POINT>& points, int fillMode, std::uint32_t pixel) {
  // Fewer than three points enclose nothing.
  if (raster.empty() || points.size() < 3) {
    return;
  }
  std::vector<Edge> edges;
  long long top = points.front().y;
  long long bottom = top;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const POINT& a = points[i];
    // Wraps to the first point, closing the outline.
    const POINT& b = points[(i + 1) % points.size()];
    top = std::min<long long>(top, a.y);
    bottom = std::max<long long>(bottom, a.y);
    if (a.y == b.y) {
      continue; // horizontal edges bound no span
    }
    if (a.y < b.y) {
      edges.push_back(Edge{a.x, a.y, b.x, b.y, 1});
    } else {
      edges.push_back(Edge{b.x, b.y, a.x, a.y, -1});
    }
  }
  const RECT& box = raster.clipBounds();
  // Rows outside the clip bounds are skipped; bottom is exclusive, so the lowest vertex row is
  // never filled.
  top = std::max<long long>(top, box.top);
  bottom = std::min<long long>(bottom, box.bottom);
  std::vector<Crossing> crossings;
  for (long long y = top; y < bottom; ++y) {
    crossings.clear();
    for (const Edge& e : edges) {
      // Half-open in y, so a vertex shared by two edges crosses the row once.
      if (y >= e.y0 && y < e.y1) {
        // The first pixel whose corner lies at or right of the edge.
        crossings.push_back(Crossing{e.x0 + ceilDiv((y - e.y0) * (e.x1 - e.x0), e.y1 - e.y0), e.direction});
      }
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int winding = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      // ALTERNATE counts crossings and fills on odd parity; WINDING sums directions and fills on
      // nonzero. For a square with corners at x 2 and 8, the crossings are 2 and 8; after the
      // first, the count is 1, so pixels 2 to 7 are filled.
      winding += fillMode == WINDING ? crossings[i].direction : 1;
      const bool inside = fillMode == WINDING ? winding != 0 : (winding % 2) != 0;
      if (inside) {
        const long long from = std::max<long long>(crossings[i].x, box.left);
        // The span's right end is exclusive and cut to the clip box; fillSpan clips it further to
        // each rectangle.
        const long long to = std::min<long long>(crossings[i + 1].x, box.right);
        if (from < to) {
          raster.fillSpan(static_cast<int>(y), static_cast<int>(from), static_cast<int>(to), pixel);
        }
      }
    }
  }
}

} // namespace kxemu::gdi32
