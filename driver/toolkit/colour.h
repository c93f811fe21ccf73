#pragma once

#include <kxtools/inc/kxbytebuffer.h>

#include <cstdint>

// A colour as descriptions and the resource store carry it: three bytes, red first.
class KxColour {
public:
  KxColour() = default;
  KxColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) : red_(red), green_(green), blue_(blue) {}
  KxColour(const KxColour&) = default;
  KxColour& operator=(const KxColour&) = default;
  virtual ~KxColour() = default;

  std::uint8_t red() const { return red_; }
  std::uint8_t green() const { return green_; }
  std::uint8_t blue() const { return blue_; }
  // The platform's colour value: red + green x 256 + blue x 65536.
  std::uint32_t value() const { return red_ | (std::uint32_t{green_} << 8) | (std::uint32_t{blue_} << 16); }

  void write(KxByteBuffer& out) const;
  void read(KxByteBuffer& in);

  bool operator==(const KxColour& other) const {
    return red_ == other.red_ && green_ == other.green_ && blue_ == other.blue_;
  }

private:
  std::uint8_t red_ = 0;
  std::uint8_t green_ = 0;
  std::uint8_t blue_ = 0;
};
