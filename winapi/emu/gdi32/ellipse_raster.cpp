// The ellipse outline in a rectangle, after A. Zingl's "A Rasterizing Algorithm for
// Drawing Curves" (2012): an error term steps x and y together so each quadrant is one
// connected run of pixels.
#include "rasterize.h"

namespace kxemu::gdi32 {

std::vector<POINT> ellipseOutline(const RECT& inclusive) {
  std::vector<POINT> points;
  long long left = inclusive.left;
  long long right = inclusive.right;
  const long long width = right - left;                      // a
  const long long height = inclusive.bottom - inclusive.top; // b
  if (width < 0 || height < 0 || width > kMaxEllipseSide || height > kMaxEllipseSide) {
    return points;
  }
  const long long oddHeight = height & 1;
  long long dx = 4 * (1 - width) * height * height;
  long long dy = 4 * (oddHeight + 1) * width * width;
  long long error = dx + dy + oddHeight * width * width;
  long long lower = inclusive.top + (height + 1) / 2; // rows moving down
  long long upper = lower - oddHeight;                // rows moving up
  const long long dyStep = 8 * width * width;
  const long long dxStep = 8 * height * height;
  auto add = [&](long long x, long long y) {
    points.push_back(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
  };
  do {
    add(right, lower);
    add(left, lower);
    add(left, upper);
    add(right, upper);
    const long long doubled = 2 * error;
    if (doubled <= dy) {
      ++lower;
      --upper;
      dy += dyStep;
      error += dy;
    }
    if (doubled >= dx || 2 * error > dy) {
      ++left;
      --right;
      dx += dxStep;
      error += dx;
    }
  } while (left <= right);
  // A very flat ellipse stops early: finish its tips.
  while (lower - upper <= height) {
    add(left - 1, lower);
    add(right + 1, lower);
    ++lower;
    add(left - 1, upper);
    add(right + 1, upper);
    --upper;
  }
  return points;
}

} // namespace kxemu::gdi32
