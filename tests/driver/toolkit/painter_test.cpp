// The painter's primitives where their pixels are fixed, and its ownership rule: the
// device context gets its objects back and nothing the painter created stays alive.
#include <driver/resources/bitmap_resource.h>
#include <driver/toolkit/painter.h>

#include "canvas.h"
#include "toolkit_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using toolkittest::Canvas;

namespace {

// Every canvas starts filled with this colour, so a pixel still equal to it was never painted; the
// text test also sets it as the painter's back colour, so any text background cannot be told from
// the canvas.
const COLORREF kBackground = RGB(10, 200, 10);

// Each test gets a fresh store from makeTestStore and a default font, shared by every painter the
// test builds.
class PainterTest : public testing::Test {
protected:
  // The expected colour of a palette entry is read from the same store the painter draws from, so
  // the tests follow whatever colours that store holds.
  COLORREF palette(int index) const { return store_->colour(index).value(); }

  std::unique_ptr<KxResourceStore> store_ = toolkittest::makeTestStore();
  KxFont font_;
};

} // namespace

// Traced for the 10 x 10 rectangle at the origin: red covers the top row x 0..8 and the left
// column y 1..9, and blue covers the right column x 9 with y 0..9 plus the bottom row x 1..8. That
// is 9 + 9 = 18 red and 10 + 8 = 18 blue, and nothing lands on column 10 or row 10.
TEST_F(PainterTest, EdgeDrawsTopLeftThenBottomRightWithoutEndPoints) {
  Canvas canvas(20, 20, kBackground);
  {
    // The painter lives in its own block, as in the other drawing tests, so it is destroyed before
    // any pixel is read.
    KxPainter painter(store_.get(), canvas.dc(), font_);
    painter.edge(KxRect(0, 0, 10, 10), KxColour(255, 0, 0), KxColour(0, 0, 255));
  }
  const COLORREF red = RGB(255, 0, 0);
  const COLORREF blue = RGB(0, 0, 255);
  EXPECT_EQ(canvas.at(0, 0), red);
  EXPECT_EQ(canvas.at(8, 0), red);
  EXPECT_EQ(canvas.at(0, 9), red);
  EXPECT_EQ(canvas.at(9, 0), blue);
  EXPECT_EQ(canvas.at(9, 9), blue);
  EXPECT_EQ(canvas.at(1, 9), blue);
  EXPECT_EQ(canvas.at(5, 5), kBackground);
  EXPECT_EQ(canvas.at(10, 0), kBackground);
  EXPECT_EQ(canvas.at(0, 10), kBackground);
  EXPECT_EQ(canvas.count(red, 0, 0, 20, 20), 18);
  EXPECT_EQ(canvas.count(blue, 0, 0, 20, 20), 18);
}

// A true flag puts palette entry 1 at the top-left corner and entry 2 at the bottom-right corner;
// false swaps them.
TEST_F(PainterTest, BevelTakesTheLightAndDarkPaletteEdges) {
  Canvas canvas(30, 12, kBackground);
  {
    KxPainter painter(store_.get(), canvas.dc(), font_);
    painter.bevel(KxRect(0, 0, 10, 10), true);
    painter.bevel(KxRect(15, 0, 10, 10), false);
  }
  EXPECT_EQ(canvas.at(0, 0), palette(1));
  EXPECT_EQ(canvas.at(9, 9), palette(2));
  EXPECT_EQ(canvas.at(15, 0), palette(2));
  EXPECT_EQ(canvas.at(24, 9), palette(1));
}

TEST_F(PainterTest, FocusRectIsAClosedOutlineInPaletteNine) {
  Canvas canvas(20, 20, kBackground);
  {
    KxPainter painter(store_.get(), canvas.dc(), font_);
    painter.focusRect(KxRect(2, 3, 8, 6));
  }
  // The outline of an 8 x 6 rectangle has 2 * 8 + 2 * 6 pixels less the 4 corners counted twice,
  // so 24. It runs from (2, 3) to (9, 8).
  EXPECT_EQ(canvas.count(palette(9), 0, 0, 20, 20), 2 * 8 + 2 * 6 - 4);
  EXPECT_EQ(canvas.at(2, 3), palette(9));
  EXPECT_EQ(canvas.at(9, 8), palette(9));
  EXPECT_EQ(canvas.at(5, 5), kBackground);
}

TEST_F(PainterTest, TickIsTwoParallelStrokes) {
  Canvas canvas(16, 16, kBackground);
  {
    KxPainter painter(store_.get(), canvas.dc(), font_);
    painter.drawTick(KxRect(0, 0, 16, 16), 3);
  }
  // The expected ink is palette entry 3, the same number that was passed to drawTick.
  const COLORREF ink = palette(3);
  // Starts of the four lines: (3, 8), (8, 13), (2, 8), (7, 13).
  EXPECT_EQ(canvas.at(3, 8), ink);
  EXPECT_EQ(canvas.at(8, 13), ink);
  EXPECT_EQ(canvas.at(2, 8), ink);
  EXPECT_EQ(canvas.at(7, 13), ink);
  // The long strokes end short of (13, 1) and (12, 1).
  EXPECT_EQ(canvas.at(13, 1), kBackground);
  EXPECT_EQ(canvas.at(12, 1), kBackground);
  EXPECT_EQ(canvas.at(0, 0), kBackground);
  // Two pixels on every row the long strokes cross.
  for (int y = 3; y < 12; ++y) {
    EXPECT_GE(canvas.count(ink, 0, y, 16, y + 1), 2) << y;
  }
}

// The 32 x 32 bitmap goes into a 16 x 16 rectangle at (4, 4). All 256 red pixels must fall inside
// that rectangle and no blue may appear, so only the bitmap's top-left quarter is drawn, at full
// size.
TEST_F(PainterTest, BitmapIsClippedToTheRectangleFromItsTopLeft) {
  const KxBitmapResource* quarter = store_->findBitmap(toolkittest::kQuarterBitmap);
  ASSERT_NE(quarter, nullptr);
  Canvas canvas(40, 40, kBackground);
  {
    KxPainter painter(store_.get(), canvas.dc(), font_);
    painter.drawBitmap(quarter, KxRect(4, 4, 16, 16));
  }
  const COLORREF red = RGB(255, 0, 0);
  EXPECT_EQ(canvas.count(red, 0, 0, 40, 40), 16 * 16);
  EXPECT_EQ(canvas.count(red, 4, 4, 20, 20), 16 * 16);
  EXPECT_EQ(canvas.count(RGB(0, 0, 255), 0, 0, 40, 40), 0);
}

// In a 45 x 45 rectangle at (2, 3) the whole 32 x 32 image appears unscaled. Red fills (2, 3) up
// to (18, 19), blue makes up 1024 - 256 = 768 pixels, and the image ends before x = 2 + 32 = 34
// and y = 3 + 32 = 35.
TEST_F(PainterTest, BitmapInALargerRectangleIsDrawnWholeAndUnscaled) {
  const KxBitmapResource* quarter = store_->findBitmap(toolkittest::kQuarterBitmap);
  Canvas canvas(50, 50, kBackground);
  {
    KxPainter painter(store_.get(), canvas.dc(), font_);
    painter.drawBitmap(quarter, KxRect(2, 3, 45, 45));
  }
  EXPECT_EQ(canvas.count(RGB(255, 0, 0), 2, 3, 18, 19), 16 * 16);
  EXPECT_EQ(canvas.count(RGB(0, 0, 255), 0, 0, 50, 50), 32 * 32 - 16 * 16);
  EXPECT_EQ(canvas.at(34, 20), kBackground);
  EXPECT_EQ(canvas.at(20, 35), kBackground);
}

// Both calls pass the same two alignment arguments. Only the wrapped one, in the left column,
// keeps its ink in the top half; the unwrapped one, in the right column, puts its ink in the
// bottom half.
TEST_F(PainterTest, WrappedTextStartsAtTheTopWhateverTheVerticalAlignment) {
  Canvas canvas(80, 80, kBackground);
  {
    KxPainter painter(store_.get(), canvas.dc(), font_);
    painter.setTextColour(KxColour(0, 0, 0));
    painter.setBackColour(KxColour(10, 200, 10));
    painter.drawText(KxRect(0, 0, 40, 80), "Xy", 0, 0, true, false);
    painter.drawText(KxRect(40, 0, 40, 80), "Xy", 0, 0, false, false);
  }
  const COLORREF ink = RGB(0, 0, 0);
  EXPECT_GT(canvas.count(ink, 0, 0, 40, 40), 0);
  EXPECT_EQ(canvas.count(ink, 0, 40, 40, 80), 0);
  EXPECT_EQ(canvas.count(ink, 40, 0, 80, 40), 0);
  EXPECT_GT(canvas.count(ink, 40, 40, 80, 80), 0);
}

// The painter stays alive here because nothing is read from the canvas. The height bounds are
// loose so that they hold for the sizes the default font may take.
TEST_F(PainterTest, TextExtentsGrowWithTheText) {
  Canvas canvas(10, 10, kBackground);
  KxPainter painter(store_.get(), canvas.dc(), font_);
  const std::int32_t one = painter.textWidth("A");
  const std::int32_t three = painter.textWidth("AAA");
  EXPECT_GT(one, 0);
  EXPECT_GT(three, 2 * one);
  EXPECT_GE(painter.textHeight("ABC"), 8);
  EXPECT_LE(painter.textHeight("ABC"), 20);
}

// The pen, brush and font the context holds before the painter exists are recorded. Each object
// current while the painter lives is collected as well.
TEST_F(PainterTest, LeavesTheDeviceContextAsItWasAndNoObjectOfItsOwnAlive) {
  Canvas canvas(30, 30, kBackground);
  const HGDIOBJ pen = GetCurrentObject(canvas.dc(), OBJ_PEN);
  const HGDIOBJ brush = GetCurrentObject(canvas.dc(), OBJ_BRUSH);
  const HGDIOBJ font = GetCurrentObject(canvas.dc(), OBJ_FONT);
  std::vector<HGDIOBJ> created;
  {
    KxPainter painter(store_.get(), canvas.dc(), font_);
    // Straight after construction, the font selected into the context is one the painter selected
    // itself.
    created.push_back(GetCurrentObject(canvas.dc(), OBJ_FONT));
    for (int i = 0; i < 4; ++i) {
      // Four different colours, so the check below covers a pen and a brush from every round.
      painter.setPen(KxColour(static_cast<std::uint8_t>(i), 0, 0));
      created.push_back(GetCurrentObject(canvas.dc(), OBJ_PEN));
      painter.fillCircle(15, 15, 5 + i, KxColour(0, static_cast<std::uint8_t>(i), 0));
      created.push_back(GetCurrentObject(canvas.dc(), OBJ_BRUSH));
    }
    const KxPoint points[] = {{1, 1}, {20, 2}, {10, 20}};
    painter.polygon(points, 3, KxColour(1, 2, 3), true);
    created.push_back(GetCurrentObject(canvas.dc(), OBJ_PEN));
    created.push_back(GetCurrentObject(canvas.dc(), OBJ_BRUSH));
    KxFont bigger;
    bigger.setHeight(14);
    painter.selectFont(bigger);
    created.push_back(GetCurrentObject(canvas.dc(), OBJ_FONT));
    painter.bevel(KxRect(0, 0, 30, 30), true);
    painter.drawTick(KxRect(0, 0, 16, 16), 3);
    painter.fillRect(KxRect(0, 0, 5, 5), KxColour(9, 9, 9));
    painter.drawText(KxRect(0, 0, 30, 30), "text", 1, 1, false, true);
    created.push_back(GetCurrentObject(canvas.dc(), OBJ_PEN));
  }
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_BRUSH), brush);
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), font);
  // Each collected handle must differ from the context's originals, which shows the painter really
  // selected its own objects, and it must be gone. GetObjectType returns 0 for a handle that no
  // longer names a GDI object.
  for (HGDIOBJ object : created) {
    EXPECT_NE(object, pen);
    EXPECT_NE(object, brush);
    EXPECT_NE(object, font);
    EXPECT_EQ(GetObjectType(object), 0u) << object;
  }
}

// With a null context, drawing calls must not fail and textWidth gives 0.
TEST_F(PainterTest, WithoutADeviceContextOrAStoreNothingIsDrawn) {
  KxPainter blind(store_.get(), nullptr, font_);
  blind.setPen(KxColour(1, 1, 1));
  blind.fillRect(KxRect(0, 0, 5, 5), KxColour(1, 1, 1));
  blind.drawBitmap(store_->findBitmap(toolkittest::kQuarterBitmap), KxRect(0, 0, 5, 5));
  blind.drawText(KxRect(0, 0, 5, 5), "x", 1, 1, false, false);
  EXPECT_EQ(blind.textWidth("x"), 0);

  Canvas canvas(20, 20, kBackground);
  {
    // With a null store, the primitives that take palette colours draw nothing: all 20 * 20 = 400
    // pixels keep the background.
    KxPainter withoutStore(nullptr, canvas.dc(), font_);
    withoutStore.bevel(KxRect(0, 0, 10, 10), true);
    withoutStore.focusRect(KxRect(0, 0, 10, 10));
    withoutStore.drawTick(KxRect(0, 0, 16, 16), 3);
  }
  EXPECT_EQ(canvas.count(kBackground, 0, 0, 20, 20), 400);
}
