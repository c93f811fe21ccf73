// LoadImageA on BMP files of every kind the decoder takes, and on files whose headers lie:
// each of those gives no image and ERROR_INVALID_DATA, never a read past the file.
#include "../gdi32_test_support.h"
#include "../test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

namespace {

using Bytes = std::vector<BYTE>;

// Both helpers overwrite bytes already in place, little-endian; they never grow the vector.
void put32(Bytes& b, size_t at, DWORD value) {
  for (int i = 0; i < 4; ++i) {
    b[at + i] = static_cast<BYTE>(value >> (8 * i));
  }
}
void put16(Bytes& b, size_t at, WORD value) {
  b[at] = static_cast<BYTE>(value);
  b[at + 1] = static_cast<BYTE>(value >> 8);
}

// Each test gets a new temporary folder, removed with everything in it afterwards.
class LoadImageFiles : public ::testing::Test {
protected:
  void SetUp() override { folder_ = kxtest::makeTempFolder(); }
  void TearDown() override { kxtest::removeTree(folder_); }

  // Writes the bytes to the same file each time and loads it at its own size; `flags` are added to
  // LR_LOADFROMFILE.
  HBITMAP load(const Bytes& bytes, UINT flags = 0) {
    const std::string path = folder_ + "\\image.bmp";
    EXPECT_TRUE(kxtest::writeBytes(path, bytes));
    return static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | flags));
  }
  // The loaded bitmap's pixels, top row first.
  static std::vector<COLORREF> pixelsOf(HBITMAP bitmap, int width, int height) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // A negative height asks for top-down rows, and 32-bit BI_RGB makes each pixel one DWORD
    // holding red, green and blue in bits 16 to 23, 8 to 15 and 0 to 7.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> bits(static_cast<size_t>(width) * height);
    // GetDIBits returns the number of rows copied, which must be all of them.
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS),
              height);
    DeleteDC(dc);
    std::vector<COLORREF> out;
    for (DWORD p : bits) {
      out.push_back(RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF));
    }
    return out;
  }
  void expectPicture(const Bytes& bytes, const kxtest::Picture& picture) {
    HBITMAP bitmap = load(bytes);
    // On failure the assertion returns from this helper only, with the error code in the message.
    ASSERT_NE(bitmap, nullptr) << GetLastError();
    BITMAP size{};
    GetObjectA(bitmap, sizeof size, &size);
    EXPECT_EQ(size.bmWidth, picture.width);
    EXPECT_EQ(size.bmHeight, picture.height);
    EXPECT_EQ(pixelsOf(bitmap, picture.width, picture.height), picture.pixels);
    EXPECT_TRUE(DeleteObject(bitmap));
  }

  std::string folder_;
};

TEST_F(LoadImageFiles, EveryDepthAndRowOrderWithOddWidths) {
  for (int bitCount : {1, 4, 8, 24, 32}) {
    for (bool topDown : {false, true}) {
      for (int width : {1, 9, 17}) {
        SCOPED_TRACE(testing::Message()
                     << bitCount << " bits, width " << width << (topDown ? " top-down" : ""));
        // The colour count fits the depth: 2 at 1 bit, 16 at 4 bits, 256 otherwise; widths 1, 9
        // and 17 leave partial bytes or padding at each row's end, as 9 pixels at 1 bit use 2
        // bytes padded to 4.
        const auto picture = kxtest::testPicture(width, 5, bitCount == 1 ? 2 : bitCount == 4 ? 16 : 256);
        expectPicture(kxtest::encodeBmp(picture, bitCount, topDown), picture);
      }
    }
  }
}

TEST_F(LoadImageFiles, CoreV5AndBitFieldHeadersAndAShortPalette) {
  const auto picture = kxtest::testPicture(6, 4, 3);
  // The 12-byte core header: 16-bit sizes and a full palette of three-byte entries.
  Bytes core = kxtest::encodeBmp(picture, 8, false);
  // Keeps the 14-byte file header and puts a 12-byte core header after it: size 12 at 14, then
  // width 6, height 4, one plane and 8 bits as 16-bit fields at 18 to 24.
  Bytes converted(core.begin(), core.begin() + 14);
  const DWORD colours = 3;
  converted.resize(14 + 12);
  put32(converted, 14, 12);
  put16(converted, 18, 6);
  put16(converted, 20, 4);
  put16(converted, 22, 1);
  put16(converted, 24, 8);
  // A core palette has all 256 three-byte entries; each is the first three bytes of an original
  // four-byte entry, and entries past the third repeat the third.
  for (DWORD i = 0; i < 256; ++i) {
    const auto entry = core.begin() + 54 + 4 * std::min<DWORD>(i, colours - 1);
    converted.insert(converted.end(), entry, entry + 3);
  }
  // The pixels start after 14 + 12 + 768 = 794 bytes.
  const DWORD pixelsAt = static_cast<DWORD>(converted.size());
  // The rows follow the original three-entry palette unchanged.
  converted.insert(converted.end(), core.begin() + 54 + 4 * colours, core.end());
  // Size and pixel offset are rewritten because the headers and palette changed length.
  put32(converted, 2, static_cast<DWORD>(converted.size()));
  put32(converted, 10, pixelsAt);
  expectPicture(converted, picture);

  // A 124-byte (V5) header in front of 32-bit pixels with the plain bit-field masks.
  Bytes deep = kxtest::encodeBmp(picture, 32, false);
  // Pads the 40-byte header to 124 bytes; the three masks go at file offsets 54, 58 and 62, which
  // are the red, green and blue mask fields 40 bytes into that header.
  Bytes v5(deep.begin(), deep.begin() + 54);
  v5.insert(v5.end(), 124 - 40, 0);
  put32(v5, 14, 124);
  put32(v5, 30, BI_BITFIELDS);
  put32(v5, 54, 0x00FF0000);
  put32(v5, 58, 0x0000FF00);
  put32(v5, 62, 0x000000FF);
  // The pixels start at 14 + 124 = 138.
  put32(v5, 10, static_cast<DWORD>(v5.size()));
  v5.insert(v5.end(), deep.begin() + 54, deep.end());
  put32(v5, 2, 0); // some writers leave the file size out
  expectPicture(v5, picture);

  // Bit-field masks after a 40-byte header.
  Bytes fields(deep.begin(), deep.begin() + 54);
  // With a 40-byte header the three masks follow the header as 12 more bytes, putting the pixels
  // at 66.
  put32(fields, 30, BI_BITFIELDS);
  for (DWORD mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) {
    fields.insert(fields.end(), {BYTE(mask), BYTE(mask >> 8), BYTE(mask >> 16), BYTE(mask >> 24)});
  }
  put32(fields, 10, static_cast<DWORD>(fields.size()));
  fields.insert(fields.end(), deep.begin() + 54, deep.end());
  put32(fields, 2, static_cast<DWORD>(fields.size()));
  expectPicture(fields, picture);
}

TEST_F(LoadImageFiles, IndicesPastTheUsedColoursAreBlack) {
  const auto picture = kxtest::testPicture(4, 2, 3);
  Bytes bytes = kxtest::encodeBmp(picture, 8, false);
  // The 16-bit offset must be 54 plus three four-byte palette entries, 66.
  const size_t pixelsAt = bytes[10] | (bytes[11] << 8);
  ASSERT_EQ(pixelsAt, 54u + 3u * 4u);
  bytes[pixelsAt] = 200; // bottom row, first pixel
  HBITMAP bitmap = load(bytes);
  ASSERT_NE(bitmap, nullptr);
  // Rows come back top row first, so with 4 columns and 2 rows index 4 is the bottom row's first
  // pixel; index 200 names no colour of the three.
  EXPECT_EQ(pixelsOf(bitmap, 4, 2)[4], RGB(0, 0, 0));
  DeleteObject(bitmap);
}

TEST_F(LoadImageFiles, DibSectionsShowTheirBits) {
  const auto picture = kxtest::testPicture(3, 3, 9);
  // A 24-bit file loaded as a DIB section is held at 32 bits per pixel, with its bits mapped.
  HBITMAP bitmap = load(kxtest::encodeBmp(picture, 24, false), LR_CREATEDIBSECTION);
  ASSERT_NE(bitmap, nullptr);
  BITMAP size{};
  GetObjectA(bitmap, sizeof size, &size);
  EXPECT_NE(size.bmBits, nullptr);
  EXPECT_EQ(size.bmBitsPixel, 32);
  DeleteObject(bitmap);
}

TEST_F(LoadImageFiles, ScalingAndResourcesAreNotOffered) {
  const std::string path = folder_ + "\\image.bmp";
  ASSERT_TRUE(kxtest::writeBytes(path, kxtest::encodeBmp(kxtest::testPicture(4, 4, 4), 24, false)));
  SetLastError(0);
  // A size other than the file's own is refused, while asking for exactly 4 by 4 below is
  // accepted.
  EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 8, 8, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  HANDLE same = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 4, 4, LR_LOADFROMFILE);
  EXPECT_NE(same, nullptr);
  DeleteObject(same);
  // Without LR_LOADFROMFILE the name is taken as a resource, which is not offered.
  EXPECT_EQ(LoadImageA(nullptr, "picture", IMAGE_BITMAP, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(LoadImageA(nullptr, folder_.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr); // a folder
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// `what` serves as failure message and, through the name generator, as the test name; `apply`
// changes a valid file in place.
struct Lie {
  const char* what;
  std::function<void(Bytes&)> apply;
};

class LyingHeaders : public LoadImageFiles, public ::testing::WithParamInterface<Lie> {};

TEST_P(LyingHeaders, GiveNoImage) {
  // A valid 8-bit file of 5 x 3 pixels with 4 colours: headers 54 bytes, palette 16, rows 8.
  Bytes bytes = kxtest::encodeBmp(kxtest::testPicture(5, 3, 4), 8, false);
  // 5 pixels at 8 bits pad to 8-byte rows, and 3 rows make 24 bytes, so the fixed offsets the lies
  // write to land in the headers.
  ASSERT_EQ(bytes.size(), 54u + 16u + 24u);
  GetParam().apply(bytes);
  SetLastError(0);
  EXPECT_EQ(load(bytes), nullptr) << GetParam().what;
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << GetParam().what;
}

// Offsets written are 2 file size, 10 pixel offset, 14 header size, 18 width, 22 height, 26
// planes, 28 bit count, 30 compression, 34 image size and 46 colours used; against the 94-byte
// file, a size of 60 cuts into the rows, an offset of 60 falls inside the palette at 54 to 69, an
// image size of 23 is one short of 24, and a width of 6000 asks for 6000-byte rows.
INSTANTIATE_TEST_SUITE_P(
    Gdi32, LyingHeaders,
    ::testing::Values(Lie{"no BM signature", [](Bytes& b) { b[1] = 'X'; }},
                      Lie{"empty file", [](Bytes& b) { b.clear(); }},
                      Lie{"only the file header", [](Bytes& b) { b.erase(b.begin() + 14, b.end()); }},
                      Lie{"file size beyond the file",
                          [](Bytes& b) { put32(b, 2, static_cast<DWORD>(b.size() + 1)); }},
                      Lie{"pixels beyond the file size given", [](Bytes& b) { put32(b, 2, 60); }},
                      Lie{"pixel offset beyond the file", [](Bytes& b) { put32(b, 10, 0xFFFFFFF0u); }},
                      Lie{"pixel offset inside the palette", [](Bytes& b) { put32(b, 10, 60); }},
                      Lie{"rows cut short", [](Bytes& b) { b.pop_back(); }},
                      Lie{"unknown header size", [](Bytes& b) { put32(b, 14, 41); }},
                      Lie{"header larger than the file", [](Bytes& b) { put32(b, 14, 124); }},
                      Lie{"more colours than 8 bits index", [](Bytes& b) { put32(b, 46, 257); }},
                      Lie{"colour count near 2^32", [](Bytes& b) { put32(b, 46, 0xFFFFFFFFu); }},
                      Lie{"zero width", [](Bytes& b) { put32(b, 18, 0); }},
                      Lie{"negative width", [](Bytes& b) { put32(b, 18, static_cast<DWORD>(-5)); }},
                      Lie{"zero height", [](Bytes& b) { put32(b, 22, 0); }},
                      Lie{"width past the limit", [](Bytes& b) { put32(b, 18, 100000); }},
                      Lie{"sizes whose product overflows",
                          [](Bytes& b) { put32(b, 18, 0x7FFFFFFF), put32(b, 22, 0x7FFFFFFF); }},
                      Lie{"height of INT_MIN", [](Bytes& b) { put32(b, 22, 0x80000000u); }},
                      Lie{"two planes", [](Bytes& b) { put16(b, 26, 2); }},
                      Lie{"16 bits per pixel", [](Bytes& b) { put16(b, 28, 16); }},
                      Lie{"no bits per pixel", [](Bytes& b) { put16(b, 28, 0); }},
                      Lie{"run-length compression", [](Bytes& b) { put32(b, 30, BI_RLE8); }},
                      Lie{"bit fields at 8 bits", [](Bytes& b) { put32(b, 30, BI_BITFIELDS); }},
                      Lie{"image size smaller than the rows", [](Bytes& b) { put32(b, 34, 23); }},
                      Lie{"rows wider than the file", [](Bytes& b) { put32(b, 18, 6000); }}),
    [](const auto& test) {
      // The lie as a test name: its words run together.
      std::string name;
      // The first letter and each letter or digit after a break is made upper case, so "no BM
      // signature" becomes "NoBMSignature" and "colour count near 2^32" becomes
      // "ColourCountNear232"; the names must stay letters and digits and differ from one another.
      bool upper = true;
      for (const char* c = test.param.what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
          name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
          upper = false;
        } else {
          upper = true;
        }
      }
      return name;
    });

} // namespace
