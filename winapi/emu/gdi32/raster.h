#pragma once

// The pixels a device context draws on, seen through its clipping (internal to gdi32).
// Primitives compute device pixels and hand them here; every write is clipped to the
// context's clip rectangles, which lie inside the pixels.
#include "objects.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kxemu::gdi32 {

class Raster {
public:
  // The raster of a device context; empty (nothing drawn) for a memory context without
  // pixels worth drawing on.
  explicit Raster(const DeviceContext& dc);
  // A raster over a bitmap's pixels, unclipped but for the bitmap's bounds.
  explicit Raster(const Bitmap& bitmap);
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return clip_.empty(); }
  // Logical (0, 0) in device pixels.
  POINT origin() const { return origin_; }
  // The bounding box of the clip rectangles (empty rectangle when nothing can be drawn).
  const RECT& clipBounds() const { return bounds_; }

  // Limits drawing further, to the part of the clip inside `rect` (device pixels).
  void intersectClip(const RECT& rect);

  std::uint32_t* row(int y) const { return row0_ + stride_ * y; }
  bool visible(int x, int y) const;
  void plot(int x, int y, std::uint32_t pixel) const {
    if (visible(x, y)) {
      row(y)[x] = pixel;
    }
  }
  // Pixels x0 <= x < x1 of row y.
  void fillSpan(int y, int x0, int x1, std::uint32_t pixel) const;
  void fillRect(const RECT& rect, std::uint32_t pixel) const;
  // Calls f(clipped) for each clip rectangle's part inside rect.
  template <class F>
  void forEachClipped(const RECT& rect, F f) const {
    for (const RECT& c : clip_) {
      RECT part{std::max(rect.left, c.left), std::max(rect.top, c.top), std::min(rect.right, c.right),
                std::min(rect.bottom, c.bottom)};
      if (part.left < part.right && part.top < part.bottom) {
        f(part);
      }
    }
  }

private:
  void setPixels(Surface& pixels, bool bottomUp);
  void updateBounds();

  std::uint32_t* row0_ = nullptr;
  std::ptrdiff_t stride_ = 0;
  int width_ = 0;
  int height_ = 0;
  POINT origin_{};
  std::vector<RECT> clip_;
  RECT bounds_{};
};

// Windows keeps coordinates within 27 bits; larger ones are cut to that range, which also
// keeps the primitives' arithmetic inside 64 bits.
constexpr LONG kCoordinateLimit = (1 << 27) - 1;
LONG limitCoordinate(long long value);
// The device point of a logical one.
POINT toDevice(const Raster& raster, long long x, long long y);

} // namespace kxemu::gdi32
