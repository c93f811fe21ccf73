// Device-independent bitmaps: row order of DIB sections and GetDIBits, SetDIBitsToDevice
// as the toolkit draws bitmaps, and bitmap files loaded and read back as the resource
// compiler imports them.
#include "gdi32_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using kxtest::Canvas;

BITMAPINFO header32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width * (height < 0 ? -height : height) * 4);
  return info;
}

TEST(Gdi32Bitmaps, GetDIBitsGivesBottomUpOrTopDownRowsAsAsked) {
  Canvas canvas(3, 4);
  SetPixel(canvas.dc(), 1, 0, RGB(0x11, 0x22, 0x33)); // top row
  std::vector<DWORD> bits(12, 0xDEADBEEF);
  BITMAPINFO info = header32(3, 4);
  EXPECT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 4, bits.data(), &info, DIB_RGB_COLORS), 4);
  EXPECT_EQ(bits[9 + 1] & 0xFFFFFF, 0x112233u); // last row of a bottom-up buffer
  EXPECT_EQ(bits[1] & 0xFFFFFF, 0xFFFFFFu);
  // Scan lines count from the bottom: asking for scans 2 and 3 gives the top two rows.
  std::vector<DWORD> top(6, 0);
  EXPECT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 2, 2, top.data(), &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(top[3 + 1] & 0xFFFFFF, 0x112233u);
  info = header32(3, -4);
  EXPECT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 4, bits.data(), &info, DIB_RGB_COLORS), 4);
  EXPECT_EQ(bits[1] & 0xFFFFFF, 0x112233u);
}

TEST(Gdi32Bitmaps, GetDIBitsWithoutBufferDescribesTheBitmap) {
  Canvas canvas(5, 6);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  EXPECT_NE(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 0, nullptr, &info, DIB_RGB_COLORS), 0);
  EXPECT_EQ(info.bmiHeader.biWidth, 5);
  EXPECT_EQ(info.bmiHeader.biHeight, 6);
  EXPECT_EQ(info.bmiHeader.biBitCount, 32);
  EXPECT_EQ(info.bmiHeader.biSizeImage, 5u * 6u * 4u);
}

TEST(Gdi32Bitmaps, BottomUpSectionHoldsItsTopRowLast) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = header32(4, 3);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  ASSERT_NE(bits, nullptr);
  HGDIOBJ old = SelectObject(dc, section);
  EXPECT_EQ(SetPixel(dc, 2, 0, RGB(0xAA, 0xBB, 0xCC)), RGB(0xAA, 0xBB, 0xCC));
  GdiFlush();
  const DWORD* pixels = static_cast<const DWORD*>(bits);
  EXPECT_EQ(pixels[2 * 4 + 2] & 0xFFFFFF, 0xAABBCCu);
  // Writing through the pointer shows in the context.
  static_cast<DWORD*>(bits)[0] = 0x00010203;
  EXPECT_EQ(GetPixel(dc, 0, 2), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 4, 0), CLR_INVALID);
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(section));
  EXPECT_TRUE(DeleteDC(dc));
}

// As the toolkit draws a bitmap: the top-left w' x h' of a bottom-up pixel block, unscaled.
TEST(Gdi32Bitmaps, SetDIBitsToDeviceDrawsTheTopLeftOfABottomUpBlock) {
  constexpr int size = 32;
  std::vector<DWORD> block(size * size);
  for (int row = 0; row < size; ++row) { // row 0 is the bottom
    for (int x = 0; x < size; ++x) {
      const bool top = row >= size / 2;
      const bool left = x < size / 2;
      block[static_cast<size_t>(row) * size + x] =
          top ? (left ? 0xFF0000 : 0x00FF00) : (left ? 0x0000FF : 0xFFFF00);
    }
  }
  Canvas canvas(24, 24);
  const BITMAPINFO info = header32(size, size);
  const int w = 16, h = 16;
  EXPECT_EQ(
      SetDIBitsToDevice(canvas.dc(), 2, 3, w, h, 0, size - h, 0, size, block.data(), &info, DIB_RGB_COLORS),
      size);
  EXPECT_EQ(canvas.pixelsOf(RGB(255, 0, 0)).size(), 256u);
  EXPECT_EQ(canvas.at(2, 3), RGB(255, 0, 0));
  EXPECT_EQ(canvas.at(17, 18), RGB(255, 0, 0));
  EXPECT_EQ(canvas.at(18, 18), kxtest::kWhite);
  EXPECT_EQ(canvas.at(17, 19), kxtest::kWhite);
  EXPECT_EQ(canvas.pixelsOf(kxtest::kWhite).size(), 24u * 24u - 256u);
  // Clipped at the bitmap's edge, nothing outside is touched.
  EXPECT_EQ(
      SetDIBitsToDevice(canvas.dc(), 20, 20, size, size, 0, 0, 0, size, block.data(), &info, DIB_RGB_COLORS),
      size);
  EXPECT_EQ(canvas.at(20, 20), RGB(255, 0, 0));
  EXPECT_EQ(canvas.at(23, 23), RGB(255, 0, 0));
}

class Gdi32BitmapFiles : public ::testing::TestWithParam<std::pair<int, bool>> {
protected:
  void SetUp() override { folder_ = kxtest::makeTempFolder(); }
  void TearDown() override { kxtest::removeTree(folder_); }
  std::string folder_;
};

// As the resource compiler imports a picture: loaded from the file at its size, its size
// read from the BITMAP record, its pixels read with GetDIBits through a display context.
TEST_P(Gdi32BitmapFiles, LoadAndReadBackAsTheImportDoes) {
  const auto [bitCount, topDown] = GetParam();
  const kxtest::Picture picture = kxtest::testPicture(13, 7, bitCount == 1 ? 2 : bitCount == 4 ? 16 : 200);
  const std::string path = folder_ + "\\picture.bmp";
  ASSERT_TRUE(kxtest::writeBytes(path, kxtest::encodeBmp(picture, bitCount, topDown)));

  HANDLE image = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ASSERT_NE(image, nullptr) << GetLastError();
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  HGDIOBJ previous = SelectObject(dc, image); // refused by a display context, as it happens
  BITMAP size{};
  ASSERT_EQ(GetObjectA(image, sizeof size, &size), static_cast<int>(sizeof size));
  EXPECT_EQ(size.bmWidth, 13);
  EXPECT_EQ(size.bmHeight, 7);
  BITMAPINFO info = header32(size.bmWidth, size.bmHeight);
  std::vector<DWORD> bits(static_cast<size_t>(size.bmWidth) * size.bmHeight);
  EXPECT_EQ(GetDIBits(dc, static_cast<HBITMAP>(image), 0, static_cast<UINT>(size.bmHeight), bits.data(),
                      &info, DIB_RGB_COLORS),
            7);
  if (previous) {
    SelectObject(dc, previous);
  }
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(image));
  if (topDown && kxtest::runningUnderWine()) {
    return; // Wine loads a top-down file at its size but every pixel black; Windows reads it
  }
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) {
      const DWORD pixel = bits[static_cast<size_t>(6 - y) * 13 + x] & 0xFFFFFF;
      const COLORREF expected = picture.pixels[static_cast<size_t>(y) * 13 + x];
      ASSERT_EQ(RGB(pixel >> 16, (pixel >> 8) & 0xFF, pixel & 0xFF), expected) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Gdi32, Gdi32BitmapFiles,
                         ::testing::Values(std::make_pair(1, false), std::make_pair(4, false),
                                           std::make_pair(8, false), std::make_pair(24, false),
                                           std::make_pair(32, false), std::make_pair(8, true),
                                           std::make_pair(24, true)));

TEST_F(Gdi32BitmapFiles, MissingFilesAndIconsOfBitmapsGiveNoImage) {
  SetLastError(0);
  EXPECT_EQ(LoadImageA(nullptr, (folder_ + "\\missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  const std::string path = folder_ + "\\picture.bmp";
  ASSERT_TRUE(kxtest::writeBytes(path, kxtest::encodeBmp(kxtest::testPicture(4, 4, 5), 24, false)));
  EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

} // namespace
