#pragma once

// A 32-bit memory bitmap selected into a memory device context, for pixel checks of what
// a painter draws, on the emulated system and under Wine alike.
#include <winapi/include/winapi.h>

#include <cstdint>

namespace toolkittest {

class Canvas {
public:
  Canvas(int width, int height, COLORREF fill);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  // RGB() of the pixel.
  COLORREF at(int x, int y) const;
  // How many pixels of the area have the colour.
  int count(COLORREF colour, int x0, int y0, int x1, int y1) const;

private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

} // namespace toolkittest
