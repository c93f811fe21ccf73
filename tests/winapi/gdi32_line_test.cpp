// Lines: the end point is never drawn, and a minor coordinate exactly halfway between two
// pixels rounds to the smaller one, in every octant.
#include "gdi32_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using kxtest::Canvas;
using kxtest::kBlack;
using Pixels = std::vector<std::pair<int, int>>;

// Each case draws one line from (8, 8) to `to` on a 17 x 17 canvas, and `expected` holds every
// black pixel that should result, with the end point itself left out.
struct LineCase {
  POINT to; // from (8, 8)
  Pixels expected;
};

class LinePixels : public ::testing::TestWithParam<LineCase> {};

// Besides the exact pixel set, the test checks that LineTo still moves the current position onto
// the end point, even though that pixel is never drawn.
TEST_P(LinePixels, AreExactlyTheseAndInRowOrder) {
  Canvas canvas(17, 17);
  MoveToEx(canvas.dc(), 8, 8, nullptr);
  EXPECT_TRUE(LineTo(canvas.dc(), GetParam().to.x, GetParam().to.y));
  // pixelsOf lists pixels by row and then by column, so each expected list must follow that order.
  // For the line to (12, 7), that puts (10, 7) and (11, 7) before (8, 8).
  EXPECT_EQ(canvas.pixelsOf(kBlack), GetParam().expected);
  POINT position{};
  EXPECT_TRUE(GetCurrentPositionEx(canvas.dc(), &position));
  EXPECT_EQ(position.x, GetParam().to.x);
  EXPECT_EQ(position.y, GetParam().to.y);
}

// Worked halfway case for the line to (12, 9): dx = 4 and dy = 1. At x = 10 the exact y is 8.5,
// which rounds down to 8. At x = 11 it is 8.75, which gives 9. For the slope of 2/5 to (13, 10), y
// runs 8.4, 8.8, 9.2 and 9.6, so no value lands exactly halfway.
INSTANTIATE_TEST_SUITE_P(
    Gdi32Lines, LinePixels,
    ::testing::Values(
        // Axis-parallel and diagonal, end point excluded.
        LineCase{{12, 8}, {{8, 8}, {9, 8}, {10, 8}, {11, 8}}}, LineCase{{8, 5}, {{8, 6}, {8, 7}, {8, 8}}},
        LineCase{{5, 11}, {{8, 8}, {7, 9}, {6, 10}}}, LineCase{{8, 8}, {}}, LineCase{{9, 8}, {{8, 8}}},
        // Halfway cases, one per octant: x-major with dy = +-1 over 4 ...
        LineCase{{12, 9}, {{8, 8}, {9, 8}, {10, 8}, {11, 9}}},
        LineCase{{12, 7}, {{10, 7}, {11, 7}, {8, 8}, {9, 8}}},
        LineCase{{4, 9}, {{6, 8}, {7, 8}, {8, 8}, {5, 9}}},
        LineCase{{4, 7}, {{5, 7}, {6, 7}, {7, 8}, {8, 8}}},
        // ... and y-major with dx = +-1 over 4.
        LineCase{{9, 12}, {{8, 8}, {8, 9}, {8, 10}, {9, 11}}},
        LineCase{{9, 4}, {{9, 5}, {8, 6}, {8, 7}, {8, 8}}},
        LineCase{{7, 12}, {{8, 8}, {8, 9}, {7, 10}, {7, 11}}},
        LineCase{{7, 4}, {{7, 5}, {7, 6}, {8, 7}, {8, 8}}},
        // Slope 1/2: every other step is a halfway case.
        LineCase{{14, 11}, {{8, 8}, {9, 8}, {10, 9}, {11, 9}, {12, 10}, {13, 10}}},
        LineCase{{2, 11}, {{7, 8}, {8, 8}, {5, 9}, {6, 9}, {3, 10}, {4, 10}}},
        LineCase{{14, 5}, {{13, 5}, {11, 6}, {12, 6}, {9, 7}, {10, 7}, {8, 8}}},
        LineCase{{5, 14}, {{8, 8}, {7, 9}, {7, 10}, {6, 11}, {6, 12}, {5, 13}}},
        // No halfway case: 2/5.
        LineCase{{13, 10}, {{8, 8}, {9, 8}, {10, 9}, {11, 9}, {12, 10}}}),
    [](const auto& test) {
      // Test names come from the end point alone, so every case needs a distinct `to`. The
      // coordinates must also stay non-negative, because a minus sign is not allowed in gtest
      // names.
      return "To" + std::to_string(test.param.to.x) + "_" + std::to_string(test.param.to.y);
    });

// Both lines start far outside the 8 x 8 bitmap, one of them a million pixels away. Each still
// lands on exactly the pixels of its row or column.
TEST(Gdi32Lines, AreClippedToTheBitmapAndMayStartOutsideIt) {
  Canvas canvas(8, 8);
  MoveToEx(canvas.dc(), -100, 3, nullptr);
  LineTo(canvas.dc(), 100, 3);
  MoveToEx(canvas.dc(), 5, -1000000, nullptr);
  LineTo(canvas.dc(), 5, 1000000);
  EXPECT_EQ(canvas.picture(RECT{0, 0, 8, 8}, kBlack), kxtest::rows(R"(
.....#..
.....#..
.....#..
########
.....#..
.....#..
.....#..
.....#..
)"));
}

// Each corner is drawn once, as the start of the next segment. Only the final point (1, 4) is left
// out, so the bottom row runs from x = 2 to x = 5.
TEST(Gdi32Lines, PolylineJoinsTheSegmentsAndLeavesOutOnlyTheLastPoint) {
  Canvas canvas(8, 6);
  const POINT path[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  EXPECT_TRUE(Polyline(canvas.dc(), path, 4));
  EXPECT_EQ(canvas.picture(RECT{0, 0, 8, 6}, kBlack), kxtest::rows(R"(
........
.#####..
.....#..
.....#..
..####..
........
)"));
  POINT position{};
  GetCurrentPositionEx(canvas.dc(), &position);
  EXPECT_EQ(position.x, 0); // Polyline leaves the current position alone
  // A single point makes no segment, and Polyline reports failure.
  EXPECT_FALSE(Polyline(canvas.dc(), path, 1));
}

// Under the null pen, LineTo still succeeds and moves the current position. The red line therefore
// starts where the invisible one ended.
TEST(Gdi32Lines, TheNullPenMovesWithoutDrawingAndPensDrawInTheirColour) {
  Canvas canvas(8, 4);
  HGDIOBJ original = SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  MoveToEx(canvas.dc(), 0, 1, nullptr);
  EXPECT_TRUE(LineTo(canvas.dc(), 7, 1));
  EXPECT_TRUE(canvas.pixelsOf(kBlack).empty());
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SelectObject(canvas.dc(), red);
  EXPECT_TRUE(LineTo(canvas.dc(), 7, 3)); // from (7, 1), where the null pen ended
  EXPECT_EQ(canvas.pixelsOf(RGB(255, 0, 0)), (Pixels{{7, 1}, {7, 2}}));
  // The original pen goes back in first, because a pen that is still selected may be refused by
  // DeleteObject.
  SelectObject(canvas.dc(), original);
  EXPECT_TRUE(DeleteObject(red));
}

} // namespace
