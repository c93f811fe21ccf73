// Glyph runs: background box, glyphs, underline and strikeout strokes.
#include "text_render.h"

namespace kxemu::gdi32 {

// The realised face is cached on the font, so later calls reuse it. A null result is stored as
// null and realising is tried again on the next call. Returns null when no font is selected.
const FontFace* selectedFace(DeviceContext& dc) {
  Font* font = dc.state.font.get();
  if (!font) {
    return nullptr;
  }
  if (!font->face) {
    font->face = realiseFont(font->logical);
  }
  return font->face.get();
}

// In any mode other than OPAQUE the background stays empty, so drawTextRun leaves the pixels under
// the run alone.
TextPaint textPaint(const DcState& state) {
  TextPaint paint;
  paint.text = pixelOf(state.textColour);
  if (state.backMode == OPAQUE) {
    paint.background = pixelOf(state.backColour);
  }
  return paint;
}

namespace {

// The text colour laid over a pixel with the glyph's coverage, channel by channel.
std::uint32_t blend(std::uint32_t under, std::uint32_t over, unsigned coverage) {
  // Mixes only the low three bytes, rounding to nearest; bits 24-31 come out zero. For example,
  // under 0, over 255 and coverage 128 give (0 + 32640 + 127) / 255 = 128.
  std::uint32_t mixed = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned a = (under >> shift) & 0xFF;
    const unsigned b = (over >> shift) & 0xFF;
    mixed |= ((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
  }
  return mixed;
}

void drawGlyph(const Raster& raster, const Glyph& g, int penX, int baseline, std::uint32_t pixel) {
  // The ink box sits g.left right of the pen and g.top above the baseline, with g.width by g.rows
  // pixels.
  const RECT box{penX + g.left, baseline - g.top, penX + g.left + g.width, baseline - g.top + g.rows};
  raster.forEachClipped(box, [&](const RECT& part) {
    for (LONG y = part.top; y < part.bottom; ++y) {
      // Ink rows are indexed relative to the unclipped box, so each clipped part must lie inside
      // it.
      const std::uint8_t* ink = g.ink.data() + static_cast<std::size_t>(y - box.top) * g.width;
      std::uint32_t* row = raster.row(y);
      for (LONG x = part.left; x < part.right; ++x) {
        const unsigned coverage = ink[x - box.left];
        // Full coverage writes the pixel directly and zero coverage leaves it untouched; only
        // partial coverage pays for a blend.
        if (coverage == 255) {
          row[x] = pixel;
        } else if (coverage != 0) {
          row[x] = blend(row[x], pixel, coverage);
        }
      }
    }
  });
}

void stroke(const Raster& raster, const FontFace& face, int from, int to, int y, std::uint32_t pixel) {
  // The stroke is strokeThickness() pixels tall and runs downward from y.
  raster.fillRect(RECT{from, y, to, y + face.strokeThickness()}, pixel);
}

} // namespace

void drawTextRun(const Raster& raster, const FontFace& face, std::string_view text, int x, int top,
                 const TextPaint& paint, const std::vector<bool>* marked) {
  const TEXTMETRICA& m = face.metrics();
  // The width of the whole run sizes both the background box and the font-wide strokes below.
  const int width = face.textWidth(text);
  if (paint.background) {
    raster.fillRect(RECT{x, top, x + width, top + m.tmHeight}, *paint.background);
  }
  const int baseline = top + m.tmAscent;
  int penX = x;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = face.glyph(static_cast<unsigned char>(text[i]));
    drawGlyph(raster, g, penX, baseline, paint.text);
    // Flags beyond the end of `marked` count as unmarked, and each marked character gets a stroke
    // just its advance wide.
    if (marked && i < marked->size() && (*marked)[i]) {
      stroke(raster, face, penX, penX + g.advance, baseline + face.underlineOffset(), paint.text);
    }
    penX += g.advance;
  }
  // The font's own underline and strikeout span the whole run, not single glyphs.
  if (face.underline()) {
    stroke(raster, face, x, x + width, baseline + face.underlineOffset(), paint.text);
  }
  if (face.strikeout()) {
    stroke(raster, face, x, x + width, baseline + face.strikeoutOffset(), paint.text);
  }
}

} // namespace kxemu::gdi32
