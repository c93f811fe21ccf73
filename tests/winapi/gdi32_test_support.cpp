#include "gdi32_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kxtest {

Canvas::Canvas(int width, int height, COLORREF background)
    : width_(width), height_(height), background_(background) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  EXPECT_NE(dc_, nullptr);
  EXPECT_NE(bitmap_, nullptr);
  previous_ = SelectObject(dc_, bitmap_);
  clear(background);
}

Canvas::~Canvas() {
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void Canvas::clear(COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT all{0, 0, width_, height_};
  FillRect(dc_, &all, brush);
  DeleteObject(brush);
}

std::vector<COLORREF> Canvas::read() const {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> bits(static_cast<size_t>(width_) * height_);
  GdiFlush();
  EXPECT_EQ(GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(height_), bits.data(), &info, DIB_RGB_COLORS),
            height_);
  std::vector<COLORREF> out;
  out.reserve(bits.size());
  for (DWORD pixel : bits) {
    out.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
  }
  return out;
}

COLORREF Canvas::at(int x, int y) const { return read()[static_cast<size_t>(y) * width_ + x]; }

std::vector<std::pair<int, int>> Canvas::pixelsOf(COLORREF colour) const {
  const std::vector<COLORREF> pixels = read();
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (pixels[static_cast<size_t>(y) * width_ + x] == colour) {
        out.emplace_back(x, y);
      }
    }
  }
  return out;
}

std::string Canvas::picture(const RECT& area, const std::map<COLORREF, char>& legend) const {
  const std::vector<COLORREF> pixels = read();
  std::string text;
  for (LONG y = area.top; y < area.bottom; ++y) {
    if (y > area.top) {
      text += '\n';
    }
    for (LONG x = area.left; x < area.right; ++x) {
      const COLORREF c = pixels[static_cast<size_t>(y) * width_ + x];
      auto it = legend.find(c);
      text += it != legend.end() ? it->second : c == background_ ? '.' : '?';
    }
  }
  return text;
}

std::string Canvas::picture(const RECT& area, COLORREF ink, char mark) const {
  return picture(area, std::map<COLORREF, char>{{ink, mark}});
}

std::string rows(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    if (!text.empty()) {
      text += '\n';
    }
    text += line;
  }
  return text;
}

int differingPixels(const std::string& a, const std::string& b) {
  int count = 0;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const char ca = i < a.size() ? a[i] : '.';
    const char cb = i < b.size() ? b[i] : '.';
    if (ca != cb) {
      ++count;
    }
  }
  return count;
}

} // namespace kxtest
