// The seam to the window system: device contexts on window surfaces, the display, and
// PNG files of surfaces.
#include <winapi/emu/internal/png.h>
#include <winapi/emu/internal/window_dc.h>
#include <winapi/include/emu/gdi32_control.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using kxemu::Surface;

// The fill colour of the fixture's surface. A pixel that is still grey after drawing was never
// touched. Pixels are compared as 0xRRGGBB words.
constexpr std::uint32_t kGrey = 0x808080;

// The process id in the name keeps test processes running side by side off each other's files. For
// example, pid 4321 and "roundtrip.png" give /tmp/kxgdi-4321-roundtrip.png.
std::string hostTempFile(const char* name) {
  return std::string("/tmp/kxgdi-") + std::to_string(::getpid()) + "-" + name;
}

// A picture with every channel varying, so a swapped or dropped channel shows.
Surface testPicture(int width, int height) {
  // Red comes from x*7, green from y*13 and blue from (x+y)*3, each cut to a byte. For example,
  // pixel (2,1) is 0x0E0D09.
  Surface s(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      s.pixels[static_cast<size_t>(y) * width + x] = (static_cast<std::uint32_t>(x * 7 & 0xFF) << 16) |
                                                     (static_cast<std::uint32_t>(y * 13 & 0xFF) << 8) |
                                                     static_cast<std::uint32_t>((x + y) * 3 & 0xFF);
    }
  }
  // The first three pixels are set to pure red, green and blue, so a channel swap shows at a known
  // place whatever the sizes.
  s.pixels[0] = 0xFF0000;
  s.pixels[1] = 0x00FF00;
  s.pixels[2] = 0x0000FF;
  return s;
}

TEST(PngFiles, PictureDecodesBackToTheSamePixels) {
  // 37 x 23 is odd both ways, so a row or column lost or doubled in encoding changes the size or
  // the pixels.
  const Surface picture = testPicture(37, 23);
  const std::string path = hostTempFile("roundtrip.png");
  ASSERT_TRUE(kxemu::png::write(path, picture));
  Surface back;
  ASSERT_TRUE(kxemu::png::read(path, back));
  EXPECT_EQ(back.width, 37);
  EXPECT_EQ(back.height, 23);
  EXPECT_EQ(back.pixels, picture.pixels);
  std::remove(path.c_str());
}

TEST(PngFiles, DamagedMissingOrUnwritableFilesFail) {
  const std::string path = hostTempFile("damaged.png");
  // The whole 64 x 64 picture is written and then cut to 100 bytes below, so the read meets a file
  // that exists but ends early.
  ASSERT_TRUE(kxemu::png::write(path, testPicture(64, 64)));
  ::truncate(path.c_str(), 100);
  // The 3 x 3 surface that goes in is what the read must leave in place when it fails.
  Surface out(3, 3, 1);
  EXPECT_FALSE(kxemu::png::read(path, out));
  EXPECT_EQ(out.width, 3); // untouched on failure
  // The file is overwritten with plain text, so nothing in it can be taken as a picture.
  std::ofstream(path, std::ios::trunc) << "not a picture at all";
  EXPECT_FALSE(kxemu::png::read(path, out));
  // Once the file is removed, reading the same path must fail because the file is missing.
  std::remove(path.c_str());
  EXPECT_FALSE(kxemu::png::read(path, out));
  EXPECT_FALSE(kxemu::png::write("/nonexistent-folder/x.png", testPicture(4, 4)));
  EXPECT_FALSE(kxemu::png::write(path, Surface())); // nothing to write
}

// Records the GDI object count at SetUp and expects it again at TearDown, so a test that leaves a
// pen, brush or context behind fails. Each test gets a fresh 40 x 30 grey surface.
class SurfaceContext : public ::testing::Test {
protected:
  void SetUp() override { startCount_ = kxemu::gdiObjectCount(); }
  void TearDown() override { EXPECT_EQ(kxemu::gdiObjectCount(), startCount_); }

  std::shared_ptr<Surface> surface_ = std::make_shared<Surface>(40, 30, kGrey);
  // A handle value that is only passed to openSurfaceDC and compared with what WindowFromDC gives
  // back.
  HWND window_ = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x1234));

  // The row stride is fixed at 40, the surface's width.
  std::uint32_t at(int x, int y) const { return surface_->pixels[static_cast<size_t>(y) * 40 + x]; }

private:
  std::size_t startCount_ = 0;
};

TEST_F(SurfaceContext, DrawsFromTheOriginInsideTheClipRectanglesOnly) {
  // Client area at (5, 7); two disjoint update rectangles.
  HDC dc =
      kxemu::gdi32::openSurfaceDC(surface_, POINT{5, 7}, {RECT{5, 7, 25, 17}, RECT{30, 20, 35, 25}}, window_);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromDC(dc), window_);
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));

  // The rectangle reaches past the surface on every side, so what ends up black is set by the clip
  // rectangles alone.
  const RECT everything{-100, -100, 100, 100};
  FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      // These are the two update rectangles in surface coordinates.
      const bool inside = (x >= 5 && x < 25 && y >= 7 && y < 17) || (x >= 30 && x < 35 && y >= 20 && y < 25);
      ASSERT_EQ(at(x, y), inside ? 0u : kGrey) << x << "," << y;
    }
  }
  // Logical (0, 0) is surface (5, 7); outside the clip nothing is set or read.
  EXPECT_EQ(SetPixel(dc, 0, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
  EXPECT_EQ(at(5, 7), 0xFF0000u);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  // Logical x -1 maps to surface x 4, left of the first rectangle's edge at 5, so nothing is set.
  EXPECT_EQ(SetPixel(dc, -1, 0, RGB(255, 0, 0)), CLR_INVALID);
  // Logical x 21 maps to surface x 26. That is past the first rectangle's right edge at 25 and
  // short of the second's left edge at 30.
  EXPECT_EQ(GetPixel(dc, 21, 0), CLR_INVALID);
  EXPECT_EQ(at(4, 7), kGrey);

  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(dc, pen);
  // With the (5,7) origin, the line runs over surface x 0 to 45 on row 22.
  MoveToEx(dc, -5, 15, nullptr);
  LineTo(dc, 40, 15); // surface row 22: inside the second rectangle only
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(at(x, 22), x >= 30 && x < 35 ? 0x0000FFu : kGrey) << x;
  }
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(pen));

  EXPECT_FALSE(DeleteDC(dc)); // a window's context is given back, not deleted
  EXPECT_TRUE(kxemu::gdi32::closeSurfaceDC(dc));
  // The second close fails because the handle is already gone. GetObjectType then sees no object
  // at all.
  EXPECT_FALSE(kxemu::gdi32::closeSurfaceDC(dc));
  EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST_F(SurfaceContext, ClipRectanglesAreCutToTheSurface) {
  // A null window is allowed here. The clip rectangle sticks out past every edge of the 40 x 30
  // surface.
  HDC dc = kxemu::gdi32::openSurfaceDC(surface_, POINT{0, 0}, {RECT{-10, -10, 100, 100}}, nullptr);
  ASSERT_NE(dc, nullptr);
  const RECT everything{-100, -100, 100, 100};
  EXPECT_NE(FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  // Both corner pixels are filled, so the clip was cut to the surface and not dropped.
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(39, 29), 0u);
  EXPECT_TRUE(kxemu::gdi32::closeSurfaceDC(dc));
}

TEST_F(SurfaceContext, ClosingDeselectsWithoutDeletingWhatTheCallerSelected) {
  HDC dc = kxemu::gdi32::openSurfaceDC(surface_, POINT{0, 0}, {RECT{0, 0, 40, 30}}, window_);
  ASSERT_NE(dc, nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  SelectObject(dc, brush);
  EXPECT_FALSE(DeleteObject(brush)); // selected
  // Closing puts the original objects back, which frees the brush without deleting it. The caller
  // must still delete it, as the last line does.
  EXPECT_TRUE(kxemu::gdi32::closeSurfaceDC(dc));
  EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_TRUE(DeleteObject(brush));
}

// The display context and a screen context from user32 draw on the one desktop surface.
TEST_F(SurfaceContext, DisplayContextDrawsOnTheDesktopSurface) {
  // The desktop is one shared 1280 x 1024 surface that every display context in the process draws
  // on.
  const auto desktop = kxemu::gdi32::displaySurface();
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->width, 1280);
  EXPECT_EQ(desktop->height, 1024);

  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(SetPixel(dc, 39, 29, RGB(0, 255, 0)), RGB(0, 255, 0));
  // Pixel (39,29) of the desktop sits at index 29 * 1280 + 39.
  EXPECT_EQ(desktop->pixels[29 * 1280 + 39], 0x00FF00u);
  EXPECT_EQ(WindowFromDC(dc), nullptr);
  EXPECT_TRUE(DeleteDC(dc));

  // A screen context from GetDC(nullptr) reads the green pixel set through the "DISPLAY" context,
  // so both draw on the same surface.
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetPixel(screen, 39, 29), RGB(0, 255, 0));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

  // Only "DISPLAY" is taken as a driver name; "PRINTER" gives no context.
  EXPECT_EQ(CreateDCA("PRINTER", nullptr, nullptr, nullptr), nullptr);
}

} // namespace
