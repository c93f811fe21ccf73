#pragma once

// One test scene of the drawing calls a dialog makes: lines, two-colour bevels, fills, a
// filled polygon, ellipses and arcs, bold and normal text. Drawn by the emulation and by
// Windows (Wine) alike, to compare the two pictures.
#include <winapi/include/winapi.h>

#include <vector>

namespace gdiscene {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// Draws the scene into a device context of kWidth x kHeight pixels.
void draw(HDC dc);

// How closely the two pictures must agree in each part of the scene.
enum class Agreement {
  Text,  // glyphs differ by font: ink lies within bounds of the same place
  Curve, // ellipses and arcs: rasterisers differ by a few outline pixels
};

struct Region {
  RECT area;
  Agreement agreement;
};

// Regions of text and curves; every pixel outside them is drawn exactly alike.
std::vector<Region> regions();

} // namespace gdiscene
