#pragma once

// Fonts realised with FreeType (internal to gdi32).
//
// Every face maps to a DejaVu TrueType file: fixed-pitch faces ("Courier", "Fixedsys", ...)
// to DejaVu Sans Mono, every other name, "MS Sans Serif" included, to DejaVu Sans Condensed,
// whose widths come closest to the dialog font it stands in for; bold from weight 600, italic
// from the oblique files (slanted by a transform when a file is missing).
// NONANTIALIASED_QUALITY renders monochrome: each pixel is the text colour or untouched.
// Every other quality is smoothed with grey levels and light hinting, as Windows does with
// font smoothing on: at dialog sizes the substitute faces are legible only that way. Both
// are deterministic, so pictures of the same text compare exactly.
#include <winapi/include/winapi.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kxemu::gdi32 {

struct Glyph {
  int width = 0; // bitmap size in pixels
  int rows = 0;
  int left = 0; // bitmap origin from the pen position; top is above the baseline
  int top = 0;
  int advance = 0;
  std::vector<std::uint8_t> ink; // rows * width, coverage from 0 (none) to 255 (full)
};

// A font at one size. Shared by every font object with the same description; used with the
// GDI mutex held, which also guards its glyph cache.
class FontFace {
public:
  virtual ~FontFace() = default;
  const TEXTMETRICA& metrics() const { return metrics_; }
  bool underline() const { return underline_; }
  bool strikeout() const { return strikeout_; }
  // Offsets below the baseline of the underline and strikeout strokes (the strikeout's is
  // negative), and their thickness, in pixels.
  int underlineOffset() const { return underlineOffset_; }
  int strikeoutOffset() const { return strikeoutOffset_; }
  int strokeThickness() const { return strokeThickness_; }

  // The glyph of an ANSI (Windows-1252) character.
  virtual const Glyph& glyph(unsigned char c) const = 0;
  // Width of the text: the sum of its characters' advances.
  int textWidth(std::string_view text) const;

protected:
  TEXTMETRICA metrics_{};
  bool underline_ = false;
  bool strikeout_ = false;
  int underlineOffset_ = 1;
  int strikeoutOffset_ = -2;
  int strokeThickness_ = 1;
};

// The realised font of a logical one; null when no font file can be read.
std::shared_ptr<const FontFace> realiseFont(const LOGFONTA& font);

} // namespace kxemu::gdi32
