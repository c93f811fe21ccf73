// Filled and outlined shapes. Rectangles, fills and polygons are exact; ellipses and arcs
// are compared with a stated tolerance, because rasterisers differ there: Wine's outline
// is not Windows' own, and the emulation follows neither to the pixel by design.
#include "gdi32_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using kxtest::Canvas;
using kxtest::kBlack;
using kxtest::rows;

constexpr COLORREF kRed = RGB(255, 0, 0);

// Selects a pen and a brush for the canvas's lifetime and deletes them after.
class Tools {
public:
  Tools(HDC dc, HGDIOBJ pen, HGDIOBJ brush) : dc_(dc) {
    oldPen_ = SelectObject(dc, pen);
    oldBrush_ = SelectObject(dc, brush);
  }
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;
  ~Tools() {
    DeleteObject(SelectObject(dc_, oldPen_));
    DeleteObject(SelectObject(dc_, oldBrush_));
  }

private:
  HDC dc_;
  HGDIOBJ oldPen_;
  HGDIOBJ oldBrush_;
};

const std::map<COLORREF, char> kPenAndBrush{{kBlack, '#'}, {kRed, 'r'}};

TEST(Gdi32Fills, FillRectLeavesOutTheRightAndBottomEdges) {
  Canvas canvas(6, 4);
  const RECT r{1, 1, 4, 3};
  HBRUSH brush = CreateSolidBrush(kBlack);
  EXPECT_NE(FillRect(canvas.dc(), &r, brush), 0);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(canvas.picture(RECT{0, 0, 6, 4}, kBlack), rows(R"(
......
.###..
.###..
......
)"));
  const RECT empty{3, 1, 3, 3};
  EXPECT_NE(FillRect(canvas.dc(), &empty, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_EQ(canvas.pixelsOf(kBlack).size(), 6u);
}

TEST(Gdi32Fills, RectangleOutlinesWithThePenInsideTheBoxAndFillsWithTheBrush) {
  Canvas canvas(8, 6);
  Tools tools(canvas.dc(), CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(kRed));
  const std::string expected = rows(R"(
........
.#####..
.#rrr#..
.#rrr#..
.#####..
........
)");
  EXPECT_TRUE(Rectangle(canvas.dc(), 1, 1, 6, 5));
  EXPECT_EQ(canvas.picture(RECT{0, 0, 8, 6}, kPenAndBrush), expected);
  canvas.clear(kxtest::kWhite);
  EXPECT_TRUE(Rectangle(canvas.dc(), 6, 5, 1, 1)); // corners in either order
  EXPECT_EQ(canvas.picture(RECT{0, 0, 8, 6}, kPenAndBrush), expected);
}

TEST(Gdi32Fills, RectangleWithoutAPenFillsOnePixelLessEachWay) {
  Canvas canvas(8, 6);
  Tools tools(canvas.dc(), GetStockObject(NULL_PEN), CreateSolidBrush(kRed));
  EXPECT_TRUE(Rectangle(canvas.dc(), 1, 1, 6, 5));
  EXPECT_EQ(canvas.picture(RECT{0, 0, 8, 6}, kPenAndBrush), rows(R"(
........
.rrrr...
.rrrr...
.rrrr...
........
........
)"));
}

TEST(Gdi32Fills, ThinAndEmptyRectangles) {
  Canvas canvas(5, 5);
  EXPECT_TRUE(Rectangle(canvas.dc(), 1, 1, 1, 4)); // no width: nothing
  EXPECT_TRUE(canvas.pixelsOf(kBlack).empty());
  EXPECT_TRUE(Rectangle(canvas.dc(), 2, 1, 3, 4)); // one pixel wide: a line of the pen
  EXPECT_EQ(canvas.picture(RECT{0, 0, 5, 5}, kBlack), rows(R"(
.....
..#..
..#..
..#..
.....
)"));
}

// A pentagram: its inner pentagon is crossed twice, so it is empty in alternate mode and
// filled in winding mode.
const POINT kStar[] = {{6, 0}, {10, 12}, {0, 4}, {12, 4}, {2, 12}};

struct FillModeCase {
  int mode;
  const char* picture;
};

class Gdi32PolygonFill : public ::testing::TestWithParam<FillModeCase> {};

// Alternate mode fills what the outline crosses an odd number of times, winding mode
// everything it winds around.
TEST_P(Gdi32PolygonFill, CoversThePixelCornersInside) {
  Canvas canvas(13, 13);
  Tools tools(canvas.dc(), GetStockObject(NULL_PEN), CreateSolidBrush(kRed));
  EXPECT_EQ(GetPolyFillMode(canvas.dc()), ALTERNATE);
  EXPECT_EQ(SetPolyFillMode(canvas.dc(), GetParam().mode), ALTERNATE);
  EXPECT_TRUE(Polygon(canvas.dc(), kStar, 5));
  EXPECT_EQ(canvas.picture(RECT{0, 0, 13, 13}, kRed), rows(GetParam().picture));
}

INSTANTIATE_TEST_SUITE_P(Gdi32, Gdi32PolygonFill,
                         ::testing::Values(FillModeCase{ALTERNATE, R"(
.............
......#......
......#......
.....##......
#####...####.
..###...###..
...#....##...
.............
....#..##....
...###.##....
...##...##...
...#.....#...
.............
)"},
                                           FillModeCase{WINDING, R"(
.............
......#......
......#......
.....##......
############.
..#########..
...#######...
....#####....
....#####....
...###.##....
...##...##...
...#.....#...
.............
)"}));

TEST(Gdi32Polygons, OutlineIsClosedAndDrawnOverTheFill) {
  Canvas canvas(8, 8);
  Tools tools(canvas.dc(), CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(kRed));
  const POINT triangle[] = {{1, 1}, {6, 1}, {1, 6}};
  EXPECT_TRUE(Polygon(canvas.dc(), triangle, 3));
  EXPECT_EQ(canvas.picture(RECT{0, 0, 8, 8}, kPenAndBrush), rows(R"(
........
.######.
.#rrr#..
.#rr#...
.#r#....
.##.....
.#......
........
)"));
  EXPECT_FALSE(Polygon(canvas.dc(), triangle, 1));
}

// The outline of a 10 x 10 circle as Wine draws it; Windows' may differ by a pixel or two
// per quadrant, and so may the emulation's.
const std::string kCircle = rows(R"(
............
....####....
...#....#...
..#......#..
.#........#.
.#........#.
.#........#.
.#........#.
..#......#..
...#....#...
....####....
............
)");
constexpr int kCurveTolerance = 8; // pixels, two per quadrant

// Lit pixels are inside the box, on every side of it, and mirror each other.
void expectBoxedAndSymmetric(const Canvas& canvas, COLORREF colour, const RECT& box) {
  std::set<std::pair<int, int>> lit;
  for (auto p : canvas.pixelsOf(colour)) {
    lit.insert(p);
  }
  ASSERT_FALSE(lit.empty());
  int left = 1000, top = 1000, right = -1, bottom = -1;
  for (auto [x, y] : lit) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
    EXPECT_TRUE(lit.count({static_cast<int>(box.left + box.right - 1 - x), y})) << x << "," << y;
    EXPECT_TRUE(lit.count({x, static_cast<int>(box.top + box.bottom - 1 - y)})) << x << "," << y;
  }
  EXPECT_EQ(left, box.left);
  EXPECT_EQ(top, box.top);
  EXPECT_EQ(right, box.right - 1);
  EXPECT_EQ(bottom, box.bottom - 1);
}

TEST(Gdi32Curves, EllipseOutlineTouchesItsBoxWithoutTheRightAndBottomEdges) {
  Canvas canvas(12, 12);
  Tools tools(canvas.dc(), CreatePen(PS_SOLID, 1, kBlack), GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(Ellipse(canvas.dc(), 1, 1, 11, 11));
  expectBoxedAndSymmetric(canvas, kBlack, RECT{1, 1, 11, 11});
  EXPECT_LE(kxtest::differingPixels(canvas.picture(RECT{0, 0, 12, 12}, kBlack), kCircle), kCurveTolerance)
      << canvas.picture(RECT{0, 0, 12, 12}, kBlack);
}

TEST(Gdi32Curves, EllipseFillsInsideItsOutline) {
  Canvas canvas(24, 14);
  Tools tools(canvas.dc(), CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(kRed));
  EXPECT_TRUE(Ellipse(canvas.dc(), 2, 1, 22, 13));
  expectBoxedAndSymmetric(canvas, kBlack, RECT{2, 1, 22, 13});
  // Every row between the outline's ends is brush inside, pen at the ends.
  const std::string picture = canvas.picture(RECT{0, 0, 24, 14}, kPenAndBrush);
  std::size_t start = 0;
  for (int y = 0; y < 14; ++y) {
    const std::string row = picture.substr(start, 24);
    start += 25;
    const auto first = row.find('#');
    const auto last = row.rfind('#');
    if (first == std::string::npos) {
      EXPECT_TRUE(y == 0 || y == 13) << y;
      continue;
    }
    for (auto x = first; x <= last; ++x) {
      EXPECT_NE(row[x], '.') << "hole at " << x << "," << y << "\n" << picture;
    }
    if (y > 3 && y < 10) {
      EXPECT_EQ(row.find('r'), first + 1) << y;
    }
  }
  // The pen only on the outline: a row through the middle has two pen pixels.
  EXPECT_EQ(std::count(picture.begin() + 7 * 25, picture.begin() + 8 * 25, '#'), 2);
}

TEST(Gdi32Curves, ArcWithTheSameStartAndEndIsTheWholeOutline) {
  Canvas canvas(12, 12);
  Tools tools(canvas.dc(), CreatePen(PS_SOLID, 1, kBlack), GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(Arc(canvas.dc(), 1, 1, 11, 11, 11, 6, 11, 6));
  EXPECT_LE(kxtest::differingPixels(canvas.picture(RECT{0, 0, 12, 12}, kBlack), kCircle), kCurveTolerance)
      << canvas.picture(RECT{0, 0, 12, 12}, kBlack);
}

TEST(Gdi32Curves, ArcRunsCounterClockwiseFromTheStartRadialToTheEndRadial) {
  Canvas canvas(24, 24);
  Tools tools(canvas.dc(), CreatePen(PS_SOLID, 1, kBlack), GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(Ellipse(canvas.dc(), 2, 2, 22, 22));
  const std::size_t whole = canvas.pixelsOf(kBlack).size();
  canvas.clear(kxtest::kWhite);
  // From east to north: the upper right quarter.
  EXPECT_TRUE(Arc(canvas.dc(), 2, 2, 22, 22, 22, 12, 12, 2));
  const auto quarter = canvas.pixelsOf(kBlack);
  for (auto [x, y] : quarter) {
    EXPECT_GE(x, 11) << x << "," << y;
    EXPECT_LE(y, 12) << x << "," << y;
  }
  EXPECT_GE(quarter.size() * 4, whole - kCurveTolerance);
  EXPECT_LE(quarter.size() * 4, whole + kCurveTolerance);
  canvas.clear(kxtest::kWhite);
  // From north to east the long way round: everything but that quarter.
  EXPECT_TRUE(Arc(canvas.dc(), 2, 2, 22, 22, 12, 2, 22, 12));
  const auto rest = canvas.pixelsOf(kBlack);
  EXPECT_NEAR(static_cast<double>(rest.size() + quarter.size()), static_cast<double>(whole),
              kCurveTolerance / 2);
}

} // namespace
