/*
 * Gives the GDI tests a drawing surface and helpers to check and produce images. Canvas creates a
 * memory device context, selects a top-down 32-bit DIB section into it and clears it to its
 * background. Every query (read, at, pixelsOf, picture) calls read again, which flushes GDI and
 * copies the whole bitmap out with GetDIBits, so each answer shows all drawing done before the
 * call. picture turns an area into text rows that tests compare with strings built by rows,
 * exactly or through differingPixels. encodeBmp builds BMP file bytes from a Picture, and
 * writeBytes stores them on disk.
 */
#include "gdi32_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kxtest {

namespace {

// A negative biHeight makes the bitmap top-down, so row 0 of the bits is the top row, the same y
// order that read, pixelsOf and picture index with.
BITMAPINFO topDown32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

} // namespace

Canvas::Canvas(int width, int height, COLORREF background)
    : width_(width), height_(height), background_(background) {
  const BITMAPINFO info = topDown32(width, height);
  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  EXPECT_NE(dc_, nullptr);
  EXPECT_NE(bitmap_, nullptr);
  // The bitmap must be selected before clear so that FillRect paints into it; the object it
  // replaces is kept for the destructor to put back.
  previous_ = SelectObject(dc_, bitmap_);
  clear(background);
}

Canvas::~Canvas() {
  // The bitmap is deselected first because DeleteObject does not delete a bitmap that is still
  // selected into a device context.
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
  BITMAPINFO info = topDown32(width_, height_);
  std::vector<DWORD> bits(static_cast<size_t>(width_) * height_);
  // Drawing calls may be batched, so flushing here makes them reach the bitmap before its bits are
  // copied.
  GdiFlush();
  EXPECT_EQ(GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(height_), bits.data(), &info, DIB_RGB_COLORS),
            height_);
  std::vector<COLORREF> out;
  out.reserve(bits.size());
  for (DWORD pixel : bits) {
    // Each 32-bit pixel holds blue in its low byte, then green, then red, the reverse of a
    // COLORREF; RGB puts them back, so 0x00FF0000 becomes RGB(255, 0, 0) and compares equal to red
    // constants.
    out.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
  }
  return out;
}

// Reads the whole bitmap for one pixel, and x and y are not range-checked.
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
      // The legend is looked up first, so a legend entry for the background colour wins over '.'.
      text += it != legend.end() ? it->second : c == background_ ? '.' : '?';
    }
  }
  return text;
}

std::string Canvas::picture(const RECT& area, COLORREF ink, char mark) const {
  return picture(area, std::map<COLORREF, char>{{ink, mark}});
}

Picture testPicture(int width, int height, int colours) {
  Picture p{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // k steps by one along a row and by three from row to row; with 4 colours row 0 runs 0, 1,
      // 2, 3, 0 and row 1 starts at 3.
      const int k = (x + 3 * y) % colours;
      p.pixels.push_back(RGB(k * 37 % 256, k * 91 % 256, 255 - k * 53 % 256));
    }
  }
  return p;
}

namespace {

void put16(std::vector<BYTE>& out, size_t at, unsigned value) {
  out[at] = static_cast<BYTE>(value);
  out[at + 1] = static_cast<BYTE>(value >> 8);
}
void put32(std::vector<BYTE>& out, size_t at, unsigned value) {
  put16(out, at, value & 0xFFFF);
  put16(out, at + 2, value >> 16);
}

} // namespace

std::vector<BYTE> encodeBmp(const Picture& picture, int bitCount, bool topDown) {
  std::vector<COLORREF> palette;
  if (bitCount <= 8) {
    for (COLORREF c : picture.pixels) {
      if (std::find(palette.begin(), palette.end(), c) == palette.end()) {
        palette.push_back(c);
      }
    }
    EXPECT_LE(palette.size(), 1u << bitCount);
  }
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 4 bits are 20 bits, and (20 + 31) / 32 *
  // 4 gives 4 bytes.
  const size_t stride = (static_cast<size_t>(picture.width) * bitCount + 31) / 32 * 4;
  // A 14-byte file header, a 40-byte info header and 4 bytes per palette entry; the palette is
  // empty above 8 bits.
  const size_t headers = 14 + 40 + palette.size() * 4;
  std::vector<BYTE> out(headers + stride * picture.height, 0);
  out[0] = 'B';
  out[1] = 'M';
  put32(out, 2, static_cast<unsigned>(out.size()));
  put32(out, 10, static_cast<unsigned>(headers));
  put32(out, 14, 40);
  put32(out, 18, static_cast<unsigned>(picture.width));
  put32(out, 22, static_cast<unsigned>(topDown ? -picture.height : picture.height));
  put16(out, 26, 1);
  put16(out, 28, static_cast<unsigned>(bitCount));
  put32(out, 34, static_cast<unsigned>(stride * picture.height));
  put32(out, 46, static_cast<unsigned>(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) {
    out[54 + 4 * i] = GetBValue(palette[i]);
    out[54 + 4 * i + 1] = GetGValue(palette[i]);
    out[54 + 4 * i + 2] = GetRValue(palette[i]);
  }
  for (int y = 0; y < picture.height; ++y) {
    // A bottom-up file stores the picture's last row first, so y is mirrored unless topDown.
    BYTE* row = out.data() + headers + stride * static_cast<size_t>(topDown ? y : picture.height - 1 - y);
    for (int x = 0; x < picture.width; ++x) {
      const COLORREF c = picture.pixels[static_cast<size_t>(y) * picture.width + x];
      if (bitCount >= 24) {
        BYTE* p = row + x * (bitCount / 8);
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
      } else {
        const unsigned index =
            static_cast<unsigned>(std::find(palette.begin(), palette.end(), c) - palette.begin());
        const int bit = x * bitCount;
        // Indices are packed from the high bits down: at 4 bits, x = 0 shifts by 4 into the high
        // nibble and x = 1 shifts by 0 into the low nibble.
        row[bit / 8] |= static_cast<BYTE>(index << (8 - bitCount - bit % 8));
      }
    }
  }
  return out;
}

bool writeBytes(const std::string& path, const std::vector<BYTE>& bytes) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // Success needs every byte written, not only a true result from WriteFile.
  return ok && written == bytes.size();
}

std::string rows(const char* picture) {
  std::string text = picture;
  if (!text.empty() && text.front() == '\n') {
    text.erase(0, 1);
  }
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

int differingPixels(const std::string& a, const std::string& b) {
  int count = 0;
  // The shorter string is padded with '.', so missing pixels count as unset; line breaks are
  // compared like any other character.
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
