// Device pixels behind a device context, and clipped writes to them.
#include "raster.h"

namespace kxemu::gdi32 {

// Memory contexts draw on their selected bitmap, display contexts on the whole surface, and
// window-surface contexts on their clip list cut to the surface.
Raster::Raster(const DeviceContext& dc) {
  if (dc.target == DcTarget::Memory) {
    // The stock 1 x 1 bitmap of a fresh memory context is shared: nothing is drawn on it.
    if (dc.state.bitmap && !dc.state.bitmap->stock && dc.state.bitmap->pixels) {
      setPixels(*dc.state.bitmap->pixels, dc.state.bitmap->bottomUp);
      clip_.push_back(RECT{0, 0, width_, height_});
    }
  } else if (dc.surface) {
    setPixels(*dc.surface, false);
    origin_ = dc.origin;
    if (dc.target == DcTarget::Display) {
      clip_.push_back(RECT{0, 0, width_, height_});
    } else {
      // The context's clip rectangles are copied and then cut to the surface bounds.
      clip_ = dc.clip;
      updateBounds();
      intersectClip(RECT{0, 0, width_, height_});
    }
  }
  // An empty clip list gives all-zero bounds, so empty() is true and nothing is drawn.
  updateBounds();
}

Raster::Raster(const Bitmap& bitmap) {
  if (bitmap.pixels) {
    setPixels(*bitmap.pixels, bitmap.bottomUp);
    clip_.push_back(RECT{0, 0, width_, height_});
  }
  updateBounds();
}

void Raster::setPixels(Surface& pixels, bool bottomUp) {
  width_ = pixels.width;
  height_ = pixels.height;
  // A surface with no area, or with fewer stored pixels than width times height, is treated as
  // zero by zero. row0_ stays null, and the caller's clip rectangle becomes {0, 0, 0, 0}, which
  // admits no pixel.
  if (width_ <= 0 || height_ <= 0 || pixels.pixels.size() < static_cast<std::size_t>(width_) * height_) {
    width_ = height_ = 0;
    return;
  }
  if (bottomUp) {
    // Bottom-up rows run backwards in memory. With width 4 and height 3, row0_ is data + 8 and the
    // stride is -4, so row(2) is data + 0.
    row0_ = pixels.pixels.data() + static_cast<std::ptrdiff_t>(height_ - 1) * width_;
    stride_ = -static_cast<std::ptrdiff_t>(width_);
  } else {
    row0_ = pixels.pixels.data();
    stride_ = width_;
  }
}

// bounds_ is the smallest rectangle covering every clip rectangle; visible and fillSpan use it to
// reject points early.
void Raster::updateBounds() {
  if (clip_.empty()) {
    bounds_ = RECT{0, 0, 0, 0};
    return;
  }
  bounds_ = clip_.front();
  for (const RECT& c : clip_) {
    bounds_.left = std::min(bounds_.left, c.left);
    bounds_.top = std::min(bounds_.top, c.top);
    bounds_.right = std::max(bounds_.right, c.right);
    bounds_.bottom = std::max(bounds_.bottom, c.bottom);
  }
}

void Raster::intersectClip(const RECT& rect) {
  std::vector<RECT> cut;
  // Each clip rectangle is cut to rect, and parts with no area are dropped.
  forEachClipped(rect, [&](const RECT& part) { cut.push_back(part); });
  clip_ = std::move(cut);
  updateBounds();
}

bool Raster::visible(int x, int y) const {
  // Quick rejection against the bounding box before the per-rectangle test.
  if (x < bounds_.left || x >= bounds_.right || y < bounds_.top || y >= bounds_.bottom) {
    return false;
  }
  for (const RECT& c : clip_) {
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
      return true;
    }
  }
  return false;
}

void Raster::fillSpan(int y, int x0, int x1, std::uint32_t pixel) const {
  if (y < bounds_.top || y >= bounds_.bottom) {
    return;
  }
  // x0 to x1 is cut to each clip rectangle covering row y; since the clip rectangles lie inside
  // the pixels, writes stay within the row.
  for (const RECT& c : clip_) {
    if (y < c.top || y >= c.bottom) {
      continue;
    }
    const int from = std::max(x0, static_cast<int>(c.left));
    const int to = std::min(x1, static_cast<int>(c.right));
    if (from < to) {
      std::fill(row(y) + from, row(y) + to, pixel);
    }
  }
}

void Raster::fillRect(const RECT& rect, std::uint32_t pixel) const {
  forEachClipped(rect, [&](const RECT& part) {
    // Parts come from forEachClipped, so every row and column written lies inside a clip
    // rectangle.
    for (LONG y = part.top; y < part.bottom; ++y) {
      std::fill(row(y) + part.left, row(y) + part.right, pixel);
    }
  });
}

LONG limitCoordinate(long long value) {
  // Values beyond the limit in either direction are cut to it: 1 << 30 becomes kCoordinateLimit.
  return static_cast<LONG>(std::clamp<long long>(value, -kCoordinateLimit, kCoordinateLimit));
}

POINT toDevice(const Raster& raster, long long x, long long y) {
  // The origin is added in long long before clamping, so large logical values cannot overflow int.
  return POINT{limitCoordinate(x + raster.origin().x), limitCoordinate(y + raster.origin().y)};
}

} // namespace kxemu::gdi32
