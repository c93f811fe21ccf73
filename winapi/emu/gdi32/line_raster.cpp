// Lines with Windows' rounding, clipped before walking so far-off coordinates cost nothing.
#include "rasterize.h"

#include <cstdlib>

namespace kxemu::gdi32 {
namespace {

long long ceilDiv(long long value, long long divisor) { // divisor > 0
  const long long q = value / divisor;
  return (value % divisor > 0) ? q + 1 : q;
}

} // namespace

void drawLine(const Raster& raster, POINT from, POINT to, std::uint32_t pixel) {
  const RECT& box = raster.clipBounds();
  if (raster.empty() || std::max(from.x, to.x) < box.left || std::min(from.x, to.x) >= box.right ||
      std::max(from.y, to.y) < box.top || std::min(from.y, to.y) >= box.bottom) {
    return;
  }
  const long long dx = static_cast<long long>(to.x) - from.x;
  const long long dy = static_cast<long long>(to.y) - from.y;
  const bool xMajor = std::llabs(dx) > std::llabs(dy);
  const long long length = xMajor ? std::llabs(dx) : std::llabs(dy); // pixels drawn
  const long long minorDelta = xMajor ? dy : dx;
  const long long majorStart = xMajor ? from.x : from.y;
  const long long minorStart = xMajor ? from.y : from.x;
  const int majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const long long low = xMajor ? box.left : box.top;
  const long long high = xMajor ? box.right : box.bottom; // exclusive

  // Steps whose major coordinate lies inside the clip box.
  long long first = 0;
  long long last = length; // exclusive
  if (majorStep > 0) {
    first = std::max(first, low - majorStart);
    last = std::min(last, high - majorStart);
  } else {
    first = std::max(first, majorStart - (high - 1));
    last = std::min(last, majorStart - low + 1);
  }
  if (first >= last) {
    return;
  }
  // Minor offset of step i: ceil((2 i minorDelta - length) / (2 length)), kept as quotient
  // and remainder so each step only adds.
  const long long divisor = 2 * length;
  const long long value = 2 * first * minorDelta - length;
  long long offset = ceilDiv(value, divisor);
  long long remainder = value - offset * divisor; // in (-divisor, 0]
  for (long long i = first; i < last; ++i) {
    const long long major = majorStart + majorStep * i;
    const long long minor = minorStart + offset;
    if (xMajor) {
      raster.plot(static_cast<int>(major), static_cast<int>(minor), pixel);
    } else {
      raster.plot(static_cast<int>(minor), static_cast<int>(major), pixel);
    }
    remainder += 2 * minorDelta;
    if (remainder > 0) {
      ++offset;
      remainder -= divisor;
    } else if (remainder <= -divisor) {
      --offset;
      remainder += divisor;
    }
  }
}

} // namespace kxemu::gdi32
