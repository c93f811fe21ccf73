#pragma once

#include <driver/resources/resource.h>

#include <cstdint>
#include <memory>

// A bitmap of the user interface: 32-bit pixels (blue, green, red, unused), rows
// bottom-up without gaps, as the platform's 32-bit device-independent bitmaps are laid out.
class KxBitmapResource : public KxResource {
public:
  KxBitmapResource(const KxString& displayName, std::uint32_t id);

  KxResource* clone() const override;
  const char* namePrefix() const override { return "IDB_"; }
  // width, height, then width x height x 4 pixel bytes.
  void readPayload(KxByteBuffer& in) override;
  void writePayload(KxByteBuffer& out) const override;

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  const std::uint8_t* pixels() const { return pixels_.get(); }
  std::uint8_t* pixels() { return pixels_.get(); }
  // Replaces the pixels with a zeroed block of the size; a size that cannot be held
  // leaves no block and a size of 0 x 0. Answers whether there is a block.
  bool setSize(std::int32_t width, std::int32_t height);

private:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::unique_ptr<std::uint8_t[]> pixels_;
};
