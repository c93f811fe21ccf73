// Bitmap files imported into bitmap resources through the platform's loader: every depth
// it reads, both row orders, and files it cannot read.
#include <driver/resources/bitmap_resource.h>

#include <gtest/gtest.h>

#include <string>
#include <tests/winapi/gdi32_test_support.h>
#include <tests/winapi/test_support.h>
#include <utility>

namespace {

// Each test writes into a fresh temporary folder, which TearDown removes with everything in it.
class BitmapImport : public ::testing::Test {
protected:
  void SetUp() override { folder_ = kxtest::makeTempFolder(); }
  void TearDown() override { kxtest::removeTree(folder_); }

  // Joins with a backslash because the path goes to the platform's loader. The path is returned
  // even when writing failed, so the import that follows fails too.
  std::string write(const std::string& name, const std::vector<BYTE>& bytes) {
    const std::string path = folder_ + "\\" + name;
    EXPECT_TRUE(kxtest::writeBytes(path, bytes));
    return path;
  }

  // A resource holding a 2 x 1 picture, to see what a failed import leaves.
  static void fillSmall(KxBitmapResource& bitmap) {
    ASSERT_TRUE(bitmap.setSize(2, 1));
    // The byte 7 marks the old pixels, so a test can tell whether they survived.
    bitmap.pixels()[0] = 7;
  }

  std::string folder_;
};

// The resource's pixel at (x, y) counted from the top, as a COLORREF.
COLORREF pixelAt(const KxBitmapResource& bitmap, int x, int y) {
  // Rows are stored bottom-up with 4 bytes per pixel in blue, green, red order. For example, (0,
  // 0) in a 13 x 7 picture is in stored row 6, at byte (6 * 13 + 0) * 4 = 312.
  const std::uint8_t* p =
      bitmap.pixels() + (static_cast<std::size_t>(bitmap.height() - 1 - y) * bitmap.width() + x) * 4;
  return RGB(p[2], p[1], p[0]);
}

class BitmapImportDepths : public BitmapImport, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(BitmapImportDepths, ThePixelsArriveBottomUpAtTheFilesSize) {
  const auto [bitCount, topDown] = GetParam();
  // The third argument is 2 for 1-bit files and 16 for 4-bit files; the deeper depths get 200.
  const kxtest::Picture picture = kxtest::testPicture(13, 7, bitCount == 1 ? 2 : bitCount == 4 ? 16 : 200);
  const std::string path = write("picture.bmp", kxtest::encodeBmp(picture, bitCount, topDown));
  KxBitmapResource bitmap("picture", 1);
  // Starting from the 2 x 1 picture shows that a successful import replaces both the size and the
  // pixels.
  fillSmall(bitmap);
  ASSERT_TRUE(bitmap.importFile(path.c_str()));
  ASSERT_EQ(bitmap.width(), 13);
  ASSERT_EQ(bitmap.height(), 7);
  ASSERT_NE(bitmap.pixels(), nullptr);
  if (topDown && kxtest::runningUnderWine()) {
    return; // Wine loads a top-down file at its size but every pixel black; Windows reads it
  }
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) {
      ASSERT_EQ(pixelAt(bitmap, x, y), picture.pixels[static_cast<std::size_t>(y) * 13 + x]) << x << "," << y;
    }
  }
}

// Every depth is tried bottom-up; 8 and 24 bits are also tried top-down.
INSTANTIATE_TEST_SUITE_P(KxBitmapResource, BitmapImportDepths,
                         ::testing::Values(std::make_pair(1, false), std::make_pair(4, false),
                                           std::make_pair(8, false), std::make_pair(24, false),
                                           std::make_pair(32, false), std::make_pair(8, true),
                                           std::make_pair(24, true)));

TEST_F(BitmapImport, AFileThatLoadsAsNeitherBitmapNorIconChangesNothing) {
  std::vector<BYTE> truncated = kxtest::encodeBmp(kxtest::testPicture(8, 8, 4), 24, false);
  // The 60 bytes keep the start of a real file and cut off its pixel data.
  truncated.resize(60);
  // The cases are a missing file, plain text, an empty file, the truncated file and the folder
  // itself, which is not a file.
  const std::string cases[] = {
      folder_ + "\\missing.bmp",
      write("text.bmp", std::vector<BYTE>{'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p'}),
      write("empty.bmp", {}),
      write("truncated.bmp", truncated),
      folder_,
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    KxBitmapResource bitmap("picture", 1);
    fillSmall(bitmap);
    EXPECT_FALSE(bitmap.importFile(path.c_str()));
    EXPECT_EQ(bitmap.width(), 2);
    EXPECT_EQ(bitmap.height(), 1);
    ASSERT_NE(bitmap.pixels(), nullptr);
    // After each failure the old 2 x 1 picture and its marker byte are still there.
    EXPECT_EQ(bitmap.pixels()[0], 7);
  }
}

TEST_F(BitmapImport, AnImportedPictureReplacesTheOldPixels) {
  const kxtest::Picture first = kxtest::testPicture(4, 3, 5);
  const kxtest::Picture second = kxtest::testPicture(2, 5, 3);
  KxBitmapResource bitmap("picture", 1);
  ASSERT_TRUE(bitmap.importFile(write("first.bmp", kxtest::encodeBmp(first, 24, false)).c_str()));
  ASSERT_TRUE(bitmap.importFile(write("second.bmp", kxtest::encodeBmp(second, 32, false)).c_str()));
  ASSERT_EQ(bitmap.width(), 2);
  ASSERT_EQ(bitmap.height(), 5);
  // The second picture is 2 pixels wide, so (1, 4) is element 4 * 2 + 1 = 9 of its pixel list.
  EXPECT_EQ(pixelAt(bitmap, 1, 4), second.pixels[4 * 2 + 1]);
}

} // namespace
