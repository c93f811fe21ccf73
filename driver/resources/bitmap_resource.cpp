#include <driver/resources/bitmap_resource.h>

#include <cstring>
#include <limits>
#include <new>

namespace {

// Bytes of a block of width x height 32-bit pixels, or 0 when either side is not positive
// or the block would not fit a 32-bit size.
std::int64_t blockSize(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) {
    return 0;
  }
  const std::int64_t pixels = std::int64_t{width} * height;
  return pixels > std::numeric_limits<std::int32_t>::max() / 4 ? 0 : pixels * 4;
}

} // namespace

KxBitmapResource::KxBitmapResource(const KxString& displayName, std::uint32_t id) : KxResource(id) {
  setName(normaliseName(displayName));
}

KxResource* KxBitmapResource::clone() const {
  auto* copy = new (std::nothrow) KxBitmapResource(name(), id());
  if (copy != nullptr && copy->setSize(width_, height_)) {
    std::memcpy(copy->pixels_.get(), pixels_.get(), static_cast<std::size_t>(blockSize(width_, height_)));
  }
  return copy;
}

bool KxBitmapResource::setSize(std::int32_t width, std::int32_t height) {
  pixels_.reset();
  const std::int64_t size = blockSize(width, height);
  if (size > 0) {
    pixels_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]());
  }
  width_ = pixels_ != nullptr ? width : 0;
  height_ = pixels_ != nullptr ? height : 0;
  return pixels_ != nullptr;
}

void KxBitmapResource::readPayload(KxByteBuffer& in) {
  const std::int32_t width = in.readInt32();
  const std::int32_t height = in.readInt32();
  // A record that does not hold the pixels it announces gets no block: the size is never
  // allocated or read beyond the bytes that are there.
  if (blockSize(width, height) > in.remaining()) {
    setSize(0, 0);
    return;
  }
  if (setSize(width, height)) {
    in.read(pixels_.get(), static_cast<std::int32_t>(blockSize(width, height)));
  }
}

void KxBitmapResource::writePayload(KxByteBuffer& out) const {
  out.writeInt32(width_);
  out.writeInt32(height_);
  out.write(pixels_.get(), static_cast<std::int32_t>(blockSize(width_, height_)));
}
