#pragma once

// Drawing targets for the GDI conformance tests. Everything here uses the Windows API only,
// so the tests run against the emulation and against Windows (Wine) alike.
#include <winapi/include/winapi.h>

#include <map>
#include <string>
#include <vector>

namespace kxtest {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A memory device context holding a top-down 32-bit DIB section, filled with a background
// colour. Pixels are read back with GetDIBits, as an application would.
class Canvas {
public:
  Canvas(int width, int height, COLORREF background = kWhite);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void clear(COLORREF colour);
  // Every pixel as a COLORREF, top row first.
  std::vector<COLORREF> read() const;
  COLORREF at(int x, int y) const;
  // Pixels of one colour, as (x, y) pairs in row order.
  std::vector<std::pair<int, int>> pixelsOf(COLORREF colour) const;
  // The area as text, one line per row: each pixel the legend's character for its colour,
  // '.' for the background and '?' for any other colour.
  std::string picture(const RECT& area, const std::map<COLORREF, char>& legend) const;
  std::string picture(const RECT& area, COLORREF ink, char mark = '#') const;

private:
  int width_;
  int height_;
  COLORREF background_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// A picture to store as a BMP file: colours of its pixels, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
};
// A picture that cycles through `colours` colours along its rows.
Picture testPicture(int width, int height, int colours);
// The picture as a BMP file of 1, 4, 8, 24 or 32 bits per pixel (the palette holds the
// picture's colours), bottom-up or top-down, with a 40-byte header.
std::vector<BYTE> encodeBmp(const Picture& picture, int bitCount, bool topDown);
bool writeBytes(const std::string& path, const std::vector<BYTE>& bytes);

// An expected picture written as a raw string, one row per line: the line ends that open
// and close the literal are dropped.
std::string rows(const char* picture);

// Pixels set in one picture and not in the other (same size, '.' is unset).
int differingPixels(const std::string& a, const std::string& b);

} // namespace kxtest
