/*
 * Builds a top-down 32-bit DIB section, selects it into a fresh memory device context and fills
 * every pixel with one colour, so painting code can draw through dc() and tests can read the
 * pixels back with at() and count(). The destructor puts back the object that was selected before,
 * then deletes the bitmap and the context.
 */
#include "canvas.h"

namespace toolkittest {

Canvas::Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height; // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<std::uint32_t*>(bits);
  previous_ = SelectObject(dc_, bitmap_);
  // The DIB pixel keeps red in bits 16 to 23, while COLORREF keeps it in the low byte, so the
  // channels are swapped: a fill of RGB(0x12, 0x34, 0x56) is stored as 0x123456.
  const std::uint32_t pixel = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
  for (int i = 0; i < width * height; ++i) {
    bits_[i] = pixel;
  }
}

Canvas::~Canvas() {
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

COLORREF Canvas::at(int x, int y) const {
  // Flushes pending GDI drawing so that it has reached the bits before they are read.
  GdiFlush();
  const std::uint32_t pixel = bits_[y * width_ + x];
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

int Canvas::count(COLORREF colour, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      n += at(x, y) == colour ? 1 : 0;
    }
  }
  return n;
}

} // namespace toolkittest
