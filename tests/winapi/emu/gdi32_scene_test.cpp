// The test scene drawn by the emulation, against the pictures in docs/pictures: the
// emulation's own picture exactly (so the README shows what the code draws), and the one
// the win64 build drew under Wine within the tolerances below.
#include <tools/gdiscene/scene.h>
#include <winapi/emu/internal/png.h>

#include "../gdi32_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using kxemu::Surface;

// Curves: ellipse and arc outlines may differ in this many pixels per region.
constexpr int kCurvePixels = 8;
// Text: each region's ink starts within kTextEdge pixels of the same place on the side the
// text is aligned to (left, right or centre), its top within kTextEdge, its bottom within a
// line (the faces wrap differently), its width within kTextWidthShare of Wine's plus the
// edge. The emulation's DejaVu Sans is wider than Wine's substitute for "MS Sans Serif".
constexpr int kTextEdge = 2;
constexpr double kTextWidthShare = 0.3;
constexpr int kTextLine = 10;

std::string picture(const char* name) { return std::string(KX_PICTURES_DIR) + "/" + name; }

Surface drawScene() {
  kxtest::Canvas canvas(gdiscene::kWidth, gdiscene::kHeight);
  gdiscene::draw(canvas.dc());
  Surface out(gdiscene::kWidth, gdiscene::kHeight);
  const std::vector<COLORREF> pixels = canvas.read();
  for (size_t i = 0; i < pixels.size(); ++i) {
    out.pixels[i] = (GetRValue(pixels[i]) << 16) | (GetGValue(pixels[i]) << 8) | GetBValue(pixels[i]);
  }
  return out;
}

std::uint32_t at(const Surface& s, LONG x, LONG y) { return s.pixels[static_cast<size_t>(y) * s.width + x]; }

bool inRegion(LONG x, LONG y, const RECT& r) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Pixels of the region that differ from its top-left pixel (the background there).
RECT ink(const Surface& s, const RECT& r) {
  const std::uint32_t background = at(s, r.left, r.top);
  RECT box{r.right, r.bottom, r.left, r.top};
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) {
      if (at(s, x, y) != background) {
        box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
      }
    }
  }
  return box;
}

void expectAlike(const Surface& ours, const Surface& theirs) {
  ASSERT_EQ(ours.width, theirs.width);
  ASSERT_EQ(ours.height, theirs.height);
  const std::vector<gdiscene::Region> regions = gdiscene::regions();
  int differing = 0;
  for (LONG y = 0; y < ours.height; ++y) {
    for (LONG x = 0; x < ours.width; ++x) {
      const bool free = std::none_of(regions.begin(), regions.end(),
                                     [&](const gdiscene::Region& r) { return inRegion(x, y, r.area); });
      if (free && at(ours, x, y) != at(theirs, x, y)) {
        ++differing;
        ADD_FAILURE_AT(__FILE__, __LINE__) << "lines, fills and polygons differ at " << x << "," << y;
      }
      if (differing > 10) {
        return;
      }
    }
  }
  for (const gdiscene::Region& region : regions) {
    const RECT& r = region.area;
    SCOPED_TRACE(testing::Message() << "region " << r.left << "," << r.top << "-" << r.right << ","
                                    << r.bottom);
    if (region.agreement == gdiscene::Agreement::Curve) {
      int count = 0;
      for (LONG y = r.top; y < r.bottom; ++y) {
        for (LONG x = r.left; x < r.right; ++x) {
          count += at(ours, x, y) != at(theirs, x, y);
        }
      }
      EXPECT_LE(count, kCurvePixels);
      continue;
    }
    const RECT a = ink(ours, r);
    const RECT b = ink(theirs, r);
    ASSERT_LT(a.left, a.right) << "no text drawn";
    ASSERT_LT(b.left, b.right) << "no text in the other picture";
    const bool anchored = std::abs(a.left - b.left) <= kTextEdge ||
                          std::abs(a.right - b.right) <= kTextEdge ||
                          std::abs((a.left + a.right) - (b.left + b.right)) <= 2 * kTextEdge;
    EXPECT_TRUE(anchored) << a.left << ".." << a.right << " against " << b.left << ".." << b.right;
    EXPECT_LE(std::abs(a.top - b.top), kTextEdge);
    EXPECT_LE(std::abs(a.bottom - b.bottom), kTextLine);
    EXPECT_LE(std::abs((a.right - a.left) - (b.right - b.left)),
              (b.right - b.left) * kTextWidthShare + kTextEdge);
  }
}

TEST(Gdi32Scene, TheEmulationsPictureIsWhatItDrawsNow) {
  Surface committed;
  ASSERT_TRUE(kxemu::png::read(picture("gdiscene-emulation.png"), committed));
  const Surface drawn = drawScene();
  EXPECT_EQ(committed.width, drawn.width);
  EXPECT_TRUE(committed.pixels == drawn.pixels) << "redraw the pictures with scripts/gdiscene-pictures.sh";
}

TEST(Gdi32Scene, DrawsAlikeWithWindowsWithinTheStatedTolerances) {
  Surface wine;
  ASSERT_TRUE(kxemu::png::read(picture("gdiscene-wine.png"), wine));
  expectAlike(drawScene(), wine);
}

} // namespace
