// Pens, brushes, fonts and bitmaps in device contexts: what SelectObject returns, when
// DeleteObject refuses, SaveDC and RestoreDC, and that nothing is left behind.
#include "gdi32_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <winapi/include/emu/gdi32_control.h>
#endif

namespace {

using kxtest::Canvas;

// GDI objects the process holds. Wine's GetGuiResources always answers 0, so counts are
// only compared where the number means something (see countsKnown).
long long gdiObjects() {
#ifdef _WIN32
  // GetCurrentProcess gives a pseudo-handle, which GetGuiResources accepts for the calling
  // process.
  return static_cast<long long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
#else
  return static_cast<long long>(kxemu::gdiObjectCount());
#endif
}
// Under Wine the count is always 0, so a check like start + 5 would fail. The final comparison
// with start still holds there, as 0 equals 0.
bool countsKnown() { return !kxtest::runningUnderWine(); }

// A fresh memory context holds black text on an opaque white background and the stock pen, brush
// and font, until something else is selected.
TEST(Gdi32Objects, NewContextsHoldTheStockObjects) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  BITMAP bitmap{};
  ASSERT_EQ(GetObjectA(GetCurrentObject(dc, OBJ_BITMAP), sizeof bitmap, &bitmap),
            static_cast<int>(sizeof bitmap));
  EXPECT_EQ(bitmap.bmWidth, 1); // the 1 x 1 monochrome bitmap
  EXPECT_EQ(bitmap.bmHeight, 1);
  EXPECT_EQ(bitmap.bmBitsPixel, 1);
  EXPECT_TRUE(DeleteDC(dc));
  // Once DeleteDC succeeds, the handle names no object, and GetObjectType gives 0.
  EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(Gdi32Objects, SelectObjectReturnsThePreviousObjectOfTheSameKind) {
  Canvas canvas(4, 4);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  HFONT font = CreateFontA(-8, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
  EXPECT_EQ(SelectObject(canvas.dc(), red), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(canvas.dc(), blue), static_cast<HGDIOBJ>(red));
  EXPECT_EQ(SelectObject(canvas.dc(), green), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(canvas.dc(), font), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), static_cast<HGDIOBJ>(blue));
  // Selecting the object that is already current returns that same object.
  EXPECT_EQ(SelectObject(canvas.dc(), blue), static_cast<HGDIOBJ>(blue)); // again: itself
  EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(BLACK_PEN)), static_cast<HGDIOBJ>(blue));
  EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH)), static_cast<HGDIOBJ>(green));
  EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT)), static_cast<HGDIOBJ>(font));
  // The stock objects were selected back just above, so none of these four is still selected when
  // it is deleted.
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(red), static_cast<HGDIOBJ>(blue), static_cast<HGDIOBJ>(green),
                         static_cast<HGDIOBJ>(font)}) {
    EXPECT_TRUE(DeleteObject(object));
  }
  // A deleted handle cannot be selected, and SelectObject returns null.
  EXPECT_EQ(SelectObject(canvas.dc(), red), nullptr); // deleted
}

TEST(Gdi32Objects, DeleteObjectRefusesWhatIsSelectedAndKeepsStockObjects) {
  Canvas canvas(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ original = SelectObject(canvas.dc(), pen);
  // Wine defers the deletion until the pen is deselected and reports success at once;
  // Windows refuses, as its documentation says.
  if (!kxtest::runningUnderWine()) {
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    SelectObject(canvas.dc(), original);
    EXPECT_TRUE(DeleteObject(pen));
  } else {
    SelectObject(canvas.dc(), original);
    DeleteObject(pen);
  }
  // Both branches end with the pen deleted, so the checks from here on hold on either system.
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(DeleteObject(pen)); // already gone

  // DeleteObject reports success for stock objects but leaves them in place, as GetObjectType and
  // the drawing below show.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  // The end point (4, 0) is never drawn, so (3, 0) is the last pixel the line touches.
  LineTo(canvas.dc(), 4, 0); // the stock pen still draws
  EXPECT_EQ(canvas.at(3, 0), RGB(0, 0, 0));
}

TEST(Gdi32Objects, BitmapsGoIntoOneMemoryContextAtATime) {
  Canvas canvas(4, 4);
  HDC other = CreateCompatibleDC(nullptr);
  // The canvas bitmap is still selected into the canvas's own context, so a second memory context
  // is refused it and gets null.
  EXPECT_EQ(SelectObject(other, canvas.bitmap()), nullptr); // already in the canvas's context
  HBITMAP second = CreateCompatibleBitmap(canvas.dc(), 8, 8);
  ASSERT_NE(second, nullptr);
  HGDIOBJ stock = SelectObject(other, second);
  EXPECT_NE(stock, nullptr);
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(GetObjectType(display), static_cast<DWORD>(OBJ_DC));
  HBITMAP third = CreateCompatibleBitmap(display, 2, 2);
  // A display context takes no bitmap, so SelectObject gives null.
  EXPECT_EQ(SelectObject(display, third), nullptr); // not a memory context
  EXPECT_TRUE(DeleteDC(display));
  // The stock bitmap goes back first, so `second` is no longer selected and DeleteObject can free
  // it below.
  SelectObject(other, stock);
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_TRUE(DeleteObject(third));
}

// SaveDC numbers its levels from 1 upward. RestoreDC(-1) returns to the latest save, while
// restoring to level 1 drops every level above it as well.
TEST(Gdi32Objects, RestoreDCBringsBackObjectsColoursAndModes) {
  Canvas canvas(4, 4);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  SelectObject(canvas.dc(), red);
  SetTextColor(canvas.dc(), RGB(1, 2, 3));
  const int first = SaveDC(canvas.dc());
  EXPECT_EQ(first, 1);
  SelectObject(canvas.dc(), blue);
  SetTextColor(canvas.dc(), RGB(4, 5, 6));
  SetBkMode(canvas.dc(), TRANSPARENT);
  SetPolyFillMode(canvas.dc(), WINDING);
  EXPECT_EQ(SaveDC(canvas.dc()), 2);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  EXPECT_TRUE(RestoreDC(canvas.dc(), -1)); // the latest save: blue
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), static_cast<HGDIOBJ>(blue));
  EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);
  EXPECT_TRUE(RestoreDC(canvas.dc(), first));
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), static_cast<HGDIOBJ>(red));
  EXPECT_EQ(GetTextColor(canvas.dc()), RGB(1, 2, 3));
  EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
  EXPECT_EQ(GetPolyFillMode(canvas.dc()), ALTERNATE);
  // Restoring to level 1 also used up that level, so no saved state is left for 1 or for -1.
  EXPECT_FALSE(RestoreDC(canvas.dc(), 1)); // that level is gone
  EXPECT_FALSE(RestoreDC(canvas.dc(), -1));
  // The restore to the first level left red selected, so a stock pen goes in before red is
  // deleted.
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(blue));
}

// The five new objects are the canvas's context and bitmap plus the pen, brush and font. RestoreDC
// deselects the last three so they can be deleted, and the canvas releases its two when the block
// ends.
TEST(Gdi32Objects, CountReturnsToItsStartAfterCreateSelectRestoreDelete) {
  const long long start = gdiObjects();
  {
    Canvas canvas(8, 8); // a context and a bitmap
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    HFONT font = CreateFontA(-8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    if (countsKnown()) {
      EXPECT_EQ(gdiObjects(), start + 5);
    }
    const int saved = SaveDC(canvas.dc());
    SelectObject(canvas.dc(), pen);
    SelectObject(canvas.dc(), brush);
    SelectObject(canvas.dc(), font);
    Rectangle(canvas.dc(), 1, 1, 6, 6);
    RestoreDC(canvas.dc(), saved);
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(font)}) {
      EXPECT_TRUE(DeleteObject(object));
    }
  }
  // Compared on Wine too, where both values are 0.
  EXPECT_EQ(gdiObjects(), start);
}

// For each handle, GetObjectA fills the matching structure and returns the number of bytes it
// wrote.
TEST(Gdi32Objects, GetObjectDescribesPensFontsAndBitmaps) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(10, 20, 30));
  LOGPEN logPen{};
  EXPECT_EQ(GetObjectA(pen, sizeof logPen, &logPen), static_cast<int>(sizeof logPen));
  EXPECT_EQ(logPen.lopnStyle, static_cast<UINT>(PS_SOLID));
  EXPECT_EQ(logPen.lopnColor, RGB(10, 20, 30));
  EXPECT_TRUE(DeleteObject(pen));

  HFONT font = CreateFontA(-8, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
  LOGFONTA logFont{};
  EXPECT_EQ(GetObjectA(font, sizeof logFont, &logFont), static_cast<int>(sizeof logFont));
  EXPECT_EQ(logFont.lfHeight, -8);
  EXPECT_EQ(logFont.lfWeight, FW_BOLD);
  EXPECT_EQ(logFont.lfItalic, 1);
  EXPECT_STREQ(logFont.lfFaceName, "MS Sans Serif");
  EXPECT_TRUE(DeleteObject(font));

  Canvas canvas(21, 7);
  BITMAP section{};
  EXPECT_EQ(GetObjectA(canvas.bitmap(), sizeof section, &section), static_cast<int>(sizeof section));
  EXPECT_EQ(section.bmWidth, 21);
  EXPECT_EQ(section.bmHeight, 7); // positive for a top-down section too
  // Each row holds 21 pixels at 4 bytes per pixel, which gives 84 bytes.
  EXPECT_EQ(section.bmWidthBytes, 84);
  EXPECT_EQ(section.bmBitsPixel, 32);
  EXPECT_NE(section.bmBits, nullptr);
  // A width of 0 makes this an empty bitmap request, even though the height is 5.
  HBITMAP device = CreateCompatibleBitmap(canvas.dc(), 0, 5);
  BITMAP empty{};
  EXPECT_EQ(GetObjectA(device, sizeof empty, &empty), static_cast<int>(sizeof empty));
  EXPECT_EQ(empty.bmWidth, 1); // a zero size gives the 1 x 1 monochrome bitmap
  EXPECT_EQ(empty.bmBitsPixel, 1);
  // A null handle describes nothing, and GetObjectA returns 0.
  EXPECT_EQ(GetObjectA(nullptr, sizeof empty, &empty), 0);
}

} // namespace
