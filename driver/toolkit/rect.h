#pragma once

#include <kxtools/inc/kxbytebuffer.h>
#include <winapi/include/winapi.h>

#include <cstdint>

// A rectangle in a dialog's client coordinates: top-left corner and size. The right and
// bottom edges (x + width, y + height) lie outside it.
class KxRect {
public:
  KxRect() = default;
  KxRect(std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h)
      : x(left), y(top), width(w), height(h) {}
  // From the platform's edges (left, top, right, bottom).
  explicit KxRect(const RECT& edges)
      : x(edges.left), y(edges.top), width(edges.right - edges.left), height(edges.bottom - edges.top) {}
  KxRect(const KxRect&) = default;
  KxRect& operator=(const KxRect&) = default;
  virtual ~KxRect() = default;

  KxRect deflate(std::int32_t dx, std::int32_t dy) const {
    return {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
  }
  bool contains(std::int32_t px, std::int32_t py) const {
    return x <= px && px < right() && y <= py && py < bottom();
  }
  // True when the two overlap in a non-empty area.
  bool intersects(const KxRect& other) const;
  std::int32_t centreX() const { return width / 2 + x; }
  std::int32_t centreY() const { return height / 2 + y; }
  std::int32_t right() const { return x + width; }
  std::int32_t bottom() const { return y + height; }
  RECT edges() const { return RECT{x, y, right(), bottom()}; }

  // x, y, width, height as 32-bit integers. Reading keeps each within +-kCoordinateLimit,
  // far beyond any screen, so sums of a few of them cannot overflow whatever a
  // description holds.
  static constexpr std::int32_t kCoordinateLimit = 1 << 24;
  void write(KxByteBuffer& out) const;
  void read(KxByteBuffer& in);

  bool operator==(const KxRect& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }

  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

class KxPoint {
public:
  KxPoint() = default;
  KxPoint(std::int32_t px, std::int32_t py) : x(px), y(py) {}
  KxPoint(const KxPoint&) = default;
  KxPoint& operator=(const KxPoint&) = default;
  virtual ~KxPoint() = default;

  bool operator==(const KxPoint& other) const { return x == other.x && y == other.y; }

  std::int32_t x = 0;
  std::int32_t y = 0;
};
