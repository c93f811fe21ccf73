#pragma once

// Drawing runs of text on a raster (internal to gdi32).
#include "font_engine.h"
#include "raster.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kxemu::gdi32 {

// The realised font selected into the context (realised on first use); null when no font
// file can be read.
const FontFace* selectedFace(DeviceContext& dc);

struct TextPaint {
  std::uint32_t text = 0;
  std::optional<std::uint32_t> background; // filled behind the run when the mode is opaque
};
TextPaint textPaint(const DcState& state);

// Draws the text with the top-left corner of its cell at (x, top), device pixels. `marked`
// (when given, one flag per character) underlines single characters, as prefixes do.
void drawTextRun(const Raster& raster, const FontFace& face, std::string_view text, int x, int top,
                 const TextPaint& paint, const std::vector<bool>* marked = nullptr);

} // namespace kxemu::gdi32
