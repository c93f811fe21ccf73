// How the emulation renders text: glyphs from DejaVu faces, monochrome or smoothed as the
// font's quality asks, underlines and prefix marks. Windows renders other glyphs, so these
// hold for the emulation only.
#include "../gdi32_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

using kxtest::Canvas;

// Pure blue lets a blended pixel be checked channel by channel against the white background.
constexpr COLORREF kBlue = RGB(0, 0, 255);

class RenderedText : public ::testing::Test {
protected:
  // Replaces the fixture's font with a new one. Height -8 asks for a character height of 8. The
  // text metrics are reread every time.
  void use(const char* face, LONG weight = FW_NORMAL, BYTE italic = FALSE, BYTE underline = FALSE,
           BYTE quality = DEFAULT_QUALITY) {
    // On the first call there is no font to drop. On later calls, the DC's original object goes
    // back in before the old font is deleted, so previous_ always holds the DC's original font.
    if (font_) {
      SelectObject(canvas_.dc(), previous_);
      DeleteObject(font_);
    }
    font_ = CreateFontA(-8, 0, 0, 0, weight, italic, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, quality, DEFAULT_PITCH, face);
    previous_ = SelectObject(canvas_.dc(), font_);
    GetTextMetricsA(canvas_.dc(), &metrics_);
  }
  // Every test calls use() at least once. TearDown puts the original font back and deletes the
  // last font made.
  void TearDown() override {
    SelectObject(canvas_.dc(), previous_);
    EXPECT_TRUE(DeleteObject(font_));
  }
  // Gives the width the current font gives the text, in logical units.
  int extent(const char* text) {
    SIZE size{};
    GetTextExtentPoint32A(canvas_.dc(), text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
  }
  // Columns of row y that hold ink.
  std::string row(int y) { return canvas_.picture(RECT{0, y, canvas_.width(), y + 1}, kBlue); }

  // A 120 x 30 canvas that starts white, as the pixel counts below rely on.
  Canvas canvas_{120, 30};
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  TEXTMETRICA metrics_{};
};

TEST_F(RenderedText, NonAntialiasedGlyphsAreMonochromeInTheTextColour) {
  use("MS Sans Serif", FW_BOLD, FALSE, FALSE, NONANTIALIASED_QUALITY);
  SetTextColor(canvas_.dc(), kBlue);
  SetBkMode(canvas_.dc(), TRANSPARENT);
  TextOutA(canvas_.dc(), 2, 2, "Sample rate 48000 Hz", 20);
  const auto ink = canvas_.pixelsOf(kBlue);
  EXPECT_GT(ink.size(), 40u);
  // Every one of the 3600 pixels is either white or ink. A single blended pixel would break the
  // sum.
  EXPECT_EQ(canvas_.pixelsOf(kxtest::kWhite).size() + ink.size(), 120u * 30u); // nothing in between
}

TEST_F(RenderedText, SmoothedGlyphsBlendTheTextColourIntoWhatLiesBelow) {
  use("MS Sans Serif", FW_BOLD);
  SetTextColor(canvas_.dc(), kBlue);
  SetBkMode(canvas_.dc(), TRANSPARENT);
  TextOutA(canvas_.dc(), 2, 2, "Sample rate 48000 Hz", 20);
  EXPECT_GT(canvas_.pixelsOf(kBlue).size(), 20u);
  std::size_t between = 0;
  for (const COLORREF c : canvas_.read()) {
    if (c == kxtest::kWhite || c == kBlue) {
      continue;
    }
    ++between;
    // On white, blue ink keeps full blue and lowers red and green together.
    EXPECT_EQ(GetBValue(c), 255);
    // The check for equal red and green has to go with the full-blue check above. Together they
    // show the blend runs from white to blue and not towards some other colour.
    EXPECT_EQ(GetRValue(c), GetGValue(c));
  }
  EXPECT_GT(between, 20u);
}

TEST_F(RenderedText, FixedPitchNamesGetAFixedPitchFaceAndOthersTheSansFace) {
  use("Courier New");
  // In a fixed-pitch face four narrow and four wide letters take the same width.
  EXPECT_EQ(extent("iiii"), extent("WWWW"));
  EXPECT_EQ(metrics_.tmPitchAndFamily & TMPF_FIXED_PITCH, 0); // the bit set means variable pitch
  // Names the code does not know, and the empty name, all get the variable-pitch sans face.
  for (const char* face : {"MS Sans Serif", "Tahoma", ""}) {
    use(face);
    EXPECT_LT(extent("iiii"), extent("WWWW")) << face;
    EXPECT_NE(metrics_.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << face;
  }
}

TEST_F(RenderedText, BoldAndItalicFacesAreRealised) {
  use("MS Sans Serif");
  EXPECT_EQ(metrics_.tmWeight, FW_NORMAL);
  SetTextColor(canvas_.dc(), kBlue);
  TextOutA(canvas_.dc(), 2, 2, "llll", 4);
  // The picture marks the upright glyphs' ink. The bold italic picture below must differ from it.
  const std::string upright = canvas_.picture(RECT{0, 0, 40, 20}, kBlue);
  use("MS Sans Serif", FW_BOLD, TRUE);
  EXPECT_EQ(metrics_.tmWeight, FW_BOLD);
  EXPECT_NE(metrics_.tmItalic, 0);
  canvas_.clear(kxtest::kWhite);
  TextOutA(canvas_.dc(), 2, 2, "llll", 4);
  EXPECT_NE(canvas_.picture(RECT{0, 0, 40, 20}, kBlue), upright);
}

TEST_F(RenderedText, UnderlinedFontsAndPrefixesDrawAStrokeBelowTheBaseline) {
  use("MS Sans Serif", FW_NORMAL, FALSE, TRUE);
  SetTextColor(canvas_.dc(), kBlue);
  SetBkMode(canvas_.dc(), TRANSPARENT);
  TextOutA(canvas_.dc(), 2, 2, "gap", 3);
  // Some row below the baseline is inked across the whole text.
  const int width = extent("gap");
  bool across = false;
  // Searches from the baseline (top 2 plus the ascent) to the bottom of the cell for one row inked
  // across the whole extent of "gap", starting at column 2.
  for (int y = 2 + metrics_.tmAscent; y < 2 + metrics_.tmHeight; ++y) {
    across = across ||
             row(y).substr(2, static_cast<size_t>(width)) == std::string(static_cast<size_t>(width), '#');
  }
  EXPECT_TRUE(across);

  use("MS Sans Serif");
  canvas_.clear(kxtest::kWhite);
  RECT r{2, 2, 100, 20};
  // The '&' is not drawn and marks the next letter. DT_NOCLIP keeps the rectangle from cutting the
  // mark off.
  DrawTextA(canvas_.dc(), "&File", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  // The prefix marks the F alone: the row of the mark has ink under the F and nowhere else.
  const int f = extent("F");
  // The mark lies one row below the baseline.
  const std::string mark = row(2 + metrics_.tmAscent + 1);
  EXPECT_EQ(mark.substr(2, static_cast<size_t>(f)), std::string(static_cast<size_t>(f), '#')) << mark;
  // No ink appears right of the F on the mark's row, so "ile" is not underlined.
  EXPECT_EQ(mark.find('#', static_cast<size_t>(2 + f)), std::string::npos) << mark;
}

// Each height, from INT_MIN to INT_MAX, must give a realised font between 1 and 2048 pixels high
// that can still draw text. The 8 x 8 canvas keeps the drawing small.
TEST(RenderedFonts, ExtremeHeightsAreKeptToScreenSizes) {
  kxtest::Canvas canvas(8, 8);
  for (int height : {INT_MIN, -100000, -1, 0, 1, 100000, INT_MAX}) {
    HFONT font =
        CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    TEXTMETRICA metrics{};
    ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &metrics)) << height;
    EXPECT_GT(metrics.tmHeight, 0) << height;
    EXPECT_LE(metrics.tmHeight, 2048) << height;
    EXPECT_TRUE(TextOutA(canvas.dc(), 0, 0, "Wg", 2)) << height;
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
  }
}

} // namespace
