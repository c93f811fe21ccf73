// gdiscene: draws the test scene into a DIB section and saves it. On Linux (the emulated
// GDI) as PNG; on Windows as a 32-bit BMP, which the Linux build turns into PNG with
// --convert.
//
//   gdiscene OUT.png|OUT.bmp
//   gdiscene --convert IN.bmp OUT.png      (Linux)
#include "scene.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#ifndef _WIN32
#include <winapi/emu/internal/png.h>
#include <winapi/include/emu/kxemu.h>
#endif

namespace {

// Top-down 32-bit pixels, 0x00RRGGBB.
using Pixels = std::vector<DWORD>;

// A negative height makes a top-down DIB, so row 0 is the top of the picture and rows follow in
// memory in the same order as Pixels.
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

bool drawScene(Pixels& pixels) {
  const BITMAPINFO info = topDown32(gdiscene::kWidth, gdiscene::kHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  // Passing the memory DC makes the section's bits point at pixel memory that the scene draws into
  // once the bitmap is selected.
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !bitmap) {
    return false;
  }
  HGDIOBJ previous = SelectObject(dc, bitmap);
  gdiscene::draw(dc);
  // GDI may still be holding drawing calls in a queue; flushing them before the copy makes sure
  // the bits hold the finished scene.
  GdiFlush();
  // kWidth × kHeight pixels of 4 bytes, read straight out of the section's memory; this copy must
  // happen before DeleteObject frees it.
  pixels.assign(static_cast<const DWORD*>(bits),
                static_cast<const DWORD*>(bits) + gdiscene::kWidth * gdiscene::kHeight);
  // The bitmap is deselected before it is deleted, since a bitmap still selected into a DC cannot
  // be deleted.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return true;
}

#ifdef _WIN32
bool save(const char* path, const Pixels& pixels) {
  const BITMAPINFO info = topDown32(gdiscene::kWidth, gdiscene::kHeight);
  // Four bytes per pixel with no row padding, because a 32-bit row is always a multiple of 4
  // bytes.
  const DWORD imageBytes = static_cast<DWORD>(pixels.size() * 4);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42; // "BM"
  // Pixels follow directly after the two headers; no colour table is written for 32-bit BI_RGB.
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfSize = file.bfOffBits + imageBytes;
  std::FILE* out = std::fopen(path, "wb");
  if (!out) {
    return false;
  }
  // The info header keeps the negative height from topDown32, so the BMP is stored top-down in the
  // same row order as Pixels.
  const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                       std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                       std::fwrite(pixels.data(), 4, pixels.size(), out) == pixels.size();
  // fclose runs even when a write failed, and its own failure also counts, since buffered data is
  // flushed at close.
  return std::fclose(out) == 0 && written;
}
#else
bool save(const char* path, const Pixels& pixels) {
  kxemu::Surface surface(gdiscene::kWidth, gdiscene::kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Only the top byte of each pixel is cleared, leaving the 0x00RRGGBB layout.
    surface.pixels[i] = pixels[i] & 0xFFFFFFu;
  }
  return kxemu::png::write(path, surface);
}

// Reads a BMP with the emulated LoadImageA and writes it as PNG.
int convert(const char* bmpPath, const char* pngPath) {
  // The path is made absolute and turned into its emulated Windows form before the emulated
  // LoadImageA gets it.
  HANDLE image = LoadImageA(nullptr, kxemu::windowsPath(std::filesystem::absolute(bmpPath).string()).c_str(),
                            IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  BITMAP size{};
  if (!image || !GetObjectA(image, sizeof size, &size)) {
    std::fprintf(stderr, "gdiscene: %s is no BMP picture (error %lu)\n", bmpPath,
                 static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  // Whatever row order the BMP has, GetDIBits converts it to the top-down 32-bit layout this info
  // asks for.
  BITMAPINFO info = topDown32(size.bmWidth, size.bmHeight);
  kxemu::Surface surface(size.bmWidth, size.bmHeight);
  // GetDIBits returns the number of rows copied; anything short of the full height is handled as a
  // failure below.
  const int rows = GetDIBits(dc, static_cast<HBITMAP>(image), 0, static_cast<UINT>(size.bmHeight),
                             surface.pixels.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  DeleteObject(image);
  if (rows != size.bmHeight || !kxemu::png::write(pngPath, surface)) {
    std::fprintf(stderr, "gdiscene: cannot write %s\n", pngPath);
    return 1;
  }
  return 0;
}
#endif

} // namespace

// Exit status is 0 on success, 1 when drawing, converting or saving fails, and 2 for a wrong
// argument count.
int main(int argc, char** argv) {
#ifndef _WIN32
  // --convert is checked first, so a four-argument call on Linux never reaches the two-argument
  // check.
  if (argc == 4 && std::strcmp(argv[1], "--convert") == 0) {
    return convert(argv[2], argv[3]);
  }
#endif
  if (argc != 2) {
    std::fprintf(stderr, "usage: gdiscene OUT%s\n", ".png|.bmp  (or --convert IN.bmp OUT.png on Linux)");
    return 2;
  }
  Pixels pixels;
  if (!drawScene(pixels) || !save(argv[1], pixels)) {
    std::fprintf(stderr, "gdiscene: cannot draw or save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
