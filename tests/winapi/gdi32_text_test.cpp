// Text: font metrics, extents, and DrawTextA's layout in its rectangle. Glyph shapes differ
// between systems (the emulation draws DejaVu Sans, Wine its own substitute), so pictures
// are checked by where the ink lies, against the extents the same system reports.
#include "gdi32_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using kxtest::Canvas;

HFONT dialogFont(int height = -8, bool bold = false) {
  return CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                     "MS Sans Serif");
}

// Ink: pixels that are not the background; an empty rectangle when there is none.
RECT inkBox(const Canvas& canvas, COLORREF background = kxtest::kWhite) {
  const std::vector<COLORREF> pixels = canvas.read();
  RECT box{canvas.width(), canvas.height(), 0, 0};
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (pixels[static_cast<size_t>(y) * canvas.width() + x] != background) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
  }
  return box.left < box.right ? box : RECT{0, 0, 0, 0};
}

std::string text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

class Gdi32Text : public ::testing::Test {
protected:
  void SetUp() override {
    font_ = dialogFont();
    previous_ = SelectObject(canvas_.dc(), font_);
    ASSERT_TRUE(GetTextMetricsA(canvas_.dc(), &metrics_));
  }
  void TearDown() override {
    SelectObject(canvas_.dc(), previous_);
    EXPECT_TRUE(DeleteObject(font_));
  }
  int extent(const char* text) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(canvas_.dc(), text, static_cast<int>(std::strlen(text)), &size));
    if (*text) {
      EXPECT_EQ(size.cy, metrics_.tmHeight);
    }
    return size.cx;
  }
  // The rectangle DT_CALCRECT gives for text in a rectangle `width` wide.
  RECT measure(const char* text, UINT format, int width, int* result = nullptr) {
    RECT r{10, 5, 10 + width, 5};
    const int height = DrawTextA(canvas_.dc(), text, -1, &r, format | DT_CALCRECT);
    if (result) {
      *result = height;
    }
    EXPECT_EQ(inkBox(canvas_).right, 0) << "DT_CALCRECT draws nothing";
    return r;
  }

  Canvas canvas_{200, 60};
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  TEXTMETRICA metrics_{};
};

TEST_F(Gdi32Text, DialogFontHasTheCharacterHeightAskedFor) {
  // A negative height is the character height: the cell less its internal leading.
  EXPECT_NEAR(metrics_.tmHeight - metrics_.tmInternalLeading, 8, 2);
  EXPECT_EQ(metrics_.tmAscent + metrics_.tmDescent, metrics_.tmHeight);
  EXPECT_GE(metrics_.tmAveCharWidth, 2);
  EXPECT_LE(metrics_.tmAveCharWidth, 8);
  EXPECT_GE(metrics_.tmMaxCharWidth, metrics_.tmAveCharWidth);
  // A positive height is the whole cell.
  HFONT cell = dialogFont(16);
  HGDIOBJ old = SelectObject(canvas_.dc(), cell);
  TEXTMETRICA large{};
  ASSERT_TRUE(GetTextMetricsA(canvas_.dc(), &large));
  EXPECT_NEAR(large.tmHeight, 16, 1);
  SelectObject(canvas_.dc(), old);
  EXPECT_TRUE(DeleteObject(cell));
}

TEST_F(Gdi32Text, ExtentsGrowWithTheTextAndAddUp) {
  const char* const texts[] = {"", "W", "WW", "WWi", "WWi WWi", "WWi WWi, panel"};
  int previous = -1;
  for (const char* text : texts) {
    const int width = extent(text);
    EXPECT_GT(width, previous) << text;
    previous = width;
  }
  EXPECT_EQ(extent("Corvanta"), extent("Corv") + extent("anta"));
  EXPECT_LE(extent("Control Panel"), 13 * metrics_.tmMaxCharWidth);
  EXPECT_GE(extent("Control Panel"), 13 * 2);
  HFONT bold = dialogFont(-8, true);
  HGDIOBJ old = SelectObject(canvas_.dc(), bold);
  SIZE boldSize{};
  GetTextExtentPoint32A(canvas_.dc(), "Control Panel", 13, &boldSize);
  SelectObject(canvas_.dc(), old);
  EXPECT_TRUE(DeleteObject(bold));
  EXPECT_GE(boldSize.cx, extent("Control Panel"));
}

TEST_F(Gdi32Text, CalcRectOfOneLineIsItsExtent) {
  int height = 0;
  const RECT r = measure("Sample rate", DT_SINGLELINE, 150, &height);
  EXPECT_EQ(r.right - r.left, extent("Sample rate"));
  EXPECT_EQ(r.bottom - r.top, metrics_.tmHeight);
  EXPECT_EQ(height, metrics_.tmHeight);
}

TEST_F(Gdi32Text, PrefixesAreTakenOutUnlessNoPrefixIsAsked) {
  EXPECT_EQ(measure("&File", DT_SINGLELINE, 150).right - 10, extent("File"));
  EXPECT_EQ(measure("Save && quit", DT_SINGLELINE, 150).right - 10, extent("Save & quit"));
  EXPECT_EQ(measure("&File", DT_SINGLELINE | DT_NOPREFIX, 150).right - 10, extent("&File"));
}

TEST_F(Gdi32Text, WordBreakWrapsBetweenWordsAndKeepsLongWordsWhole) {
  const char* text = "one two three four five";
  const int width = extent("three four") - 1; // never two of the longer words on a line
  int height = 0;
  const RECT r = measure(text, DT_WORDBREAK, width, &height);
  EXPECT_EQ(height % metrics_.tmHeight, 0);
  EXPECT_GE(height / metrics_.tmHeight, 3);
  EXPECT_LE(height / metrics_.tmHeight, 5);
  EXPECT_EQ(r.bottom - r.top, height);
  EXPECT_LE(r.right - r.left, width);
  EXPECT_GE(r.right - r.left, extent("three"));
  // A word wider than the rectangle keeps a line of its own and widens the rectangle.
  const RECT wide = measure("abcdefghijklmnop qr", DT_WORDBREAK, 20, &height);
  EXPECT_EQ(height, 2 * metrics_.tmHeight);
  EXPECT_GE(wide.right - wide.left, extent("abcdefghijklmnop"));
  // Line ends break lines, a final one adds none.
  measure("a\n\nb", 0, 100, &height);
  EXPECT_EQ(height, 3 * metrics_.tmHeight);
  measure("a\r\nb\n", 0, 100, &height);
  EXPECT_EQ(height, 2 * metrics_.tmHeight);
}

TEST_F(Gdi32Text, EndEllipsisCutsTheLineToItsRectangle) {
  const char* text = "An ellipsis ends text that is too long";
  EXPECT_GT(measure(text, DT_SINGLELINE, 60).right - 10, 60);
  const RECT cut = measure(text, DT_SINGLELINE | DT_END_ELLIPSIS, 60);
  EXPECT_LE(cut.right - cut.left, 60);
  EXPECT_GE(cut.right - cut.left, extent("..."));
  RECT r{10, 5, 70, 25};
  DrawTextA(canvas_.dc(), text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  EXPECT_TRUE(inside(inkBox(canvas_), RECT{9, 5, 71, 25}));
}

struct Placement {
  UINT format;
  const char* name;
};

class Gdi32TextPlacement : public Gdi32Text, public ::testing::WithParamInterface<Placement> {};

// The ink of one line lies in the cell the alignment puts it in: left, centred or right in
// the width; top, centred or bottom in the height, for a single line.
TEST_P(Gdi32TextPlacement, InkLiesInTheAlignedCell) {
  const UINT format = GetParam().format | DT_SINGLELINE;
  const RECT box{10, 5, 190, 50};
  RECT r = box;
  const int result = DrawTextA(canvas_.dc(), "Text", -1, &r, format);
  const int w = extent("Text");
  const int h = metrics_.tmHeight;
  const int x = (format & DT_CENTER)  ? box.left + (box.right - box.left - w) / 2
                : (format & DT_RIGHT) ? box.right - w
                                      : box.left;
  const int y = (format & DT_VCENTER)  ? box.top + (box.bottom - box.top) / 2 - h / 2
                : (format & DT_BOTTOM) ? box.bottom - h
                                       : box.top;
  const RECT ink = inkBox(canvas_);
  EXPECT_TRUE(inside(ink, RECT{x - 1, y, x + w + 1, y + h}))
      << "ink " << text(ink) << " cell " << x << "," << y << " " << w << "x" << h;
  EXPECT_GE(ink.right - ink.left, w / 2);
  // With a vertical alignment the result is where the text ends, counted from the top.
  EXPECT_EQ(result, (format & (DT_VCENTER | DT_BOTTOM)) ? y + h - box.top : h);
}

INSTANTIATE_TEST_SUITE_P(Gdi32, Gdi32TextPlacement,
                         ::testing::Values(Placement{DT_LEFT | DT_TOP, "LeftTop"},
                                           Placement{DT_CENTER | DT_VCENTER, "CentreCentre"},
                                           Placement{DT_RIGHT | DT_BOTTOM, "RightBottom"},
                                           Placement{DT_LEFT | DT_BOTTOM, "LeftBottom"},
                                           Placement{DT_RIGHT | DT_VCENTER, "RightCentre"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Gdi32Text, WrappedTextStartsAtTheTopWhateverTheVerticalAlignment) {
  RECT r{10, 5, 10 + extent("three") + 1, 55};
  DrawTextA(canvas_.dc(), "one two three", -1, &r, DT_WORDBREAK | DT_VCENTER);
  const RECT ink = inkBox(canvas_);
  EXPECT_LT(ink.top, 5 + metrics_.tmHeight);
  EXPECT_GT(ink.bottom - ink.top, metrics_.tmHeight); // more than one line
}

TEST_F(Gdi32Text, TextIsClippedToItsRectangleUnlessNoClip) {
  RECT r{10, 10, 24, 14};
  DrawTextA(canvas_.dc(), "WWWWWWWW", -1, &r, DT_SINGLELINE | DT_TOP);
  EXPECT_TRUE(inside(inkBox(canvas_), RECT{10, 10, 24, 14}));
  canvas_.clear(kxtest::kWhite);
  DrawTextA(canvas_.dc(), "WWWWWWWW", -1, &r, DT_SINGLELINE | DT_TOP | DT_NOCLIP);
  const RECT ink = inkBox(canvas_);
  EXPECT_GT(ink.right, 24);
  EXPECT_GT(ink.bottom, 14);
}

// Spaces at both ends keep the glyphs, which may overhang their advance, inside the cell.
TEST_F(Gdi32Text, OpaqueModeFillsTheTextCellWithTheBackgroundColour) {
  constexpr COLORREF red = RGB(255, 0, 0);
  constexpr const char* sample = " Hi there ";
  EXPECT_EQ(SetBkColor(canvas_.dc(), red), kxtest::kWhite);
  EXPECT_EQ(GetBkMode(canvas_.dc()), OPAQUE);
  ASSERT_TRUE(TextOutA(canvas_.dc(), 5, 7, sample, 10));
  const int w = extent(sample);
  EXPECT_EQ(text(inkBox(canvas_)), text(RECT{5, 7, 5 + w, 7 + metrics_.tmHeight}));
  EXPECT_EQ(canvas_.at(5, 7), red);
  EXPECT_EQ(canvas_.at(5 + w - 1, 7 + metrics_.tmHeight - 1), red);
  canvas_.clear(kxtest::kWhite);
  EXPECT_EQ(SetBkMode(canvas_.dc(), TRANSPARENT), OPAQUE);
  ASSERT_TRUE(TextOutA(canvas_.dc(), 5, 7, sample, 10));
  EXPECT_TRUE(canvas_.pixelsOf(red).empty());
  EXPECT_TRUE(inside(inkBox(canvas_), RECT{4, 7, 6 + w, 7 + metrics_.tmHeight}));
}

} // namespace
