#include <driver/toolkit/rect.h>

#include <algorithm>

bool KxRect::intersects(const KxRect& other) const {
  // An empty rectangle has right <= left (or bottom <= top), so it never passes.
  return std::max(x, other.x) < std::min(right(), other.right()) &&
         std::max(y, other.y) < std::min(bottom(), other.bottom());
}

void KxRect::write(KxByteBuffer& out) const {
  out.writeInt32(x);
  out.writeInt32(y);
  out.writeInt32(width);
  out.writeInt32(height);
}

namespace {

std::int32_t readCoordinate(KxByteBuffer& in) {
  return std::clamp(in.readInt32(), -KxRect::kCoordinateLimit, KxRect::kCoordinateLimit);
}

} // namespace

void KxRect::read(KxByteBuffer& in) {
  x = readCoordinate(in);
  y = readCoordinate(in);
  width = readCoordinate(in);
  height = readCoordinate(in);
}
