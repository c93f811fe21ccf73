#pragma once

// DrawTextA's lines (internal to gdi32).
#include "font_engine.h"

#include <string>
#include <string_view>
#include <vector>

namespace kxemu::gdi32 {

struct TextLine {
  std::string text;
  std::vector<bool> marked; // per character: underlined as a prefix's target
  int width = 0;
};

// The lines DrawTextA draws. Unless DT_NOPREFIX, "&x" draws x underlined and "&&" draws
// one '&'. Unless DT_SINGLELINE the text breaks at "\r\n", "\n" and "\r" (a final line
// end adds no line), and with DT_WORDBREAK also after the last word that fits `width`:
// spaces at a break are dropped, and a word wider than `width` keeps a line of its own.
// With DT_END_ELLIPSIS a line wider than `width` is cut to end in "..." within it.
std::vector<TextLine> layoutText(std::string_view text, UINT format, int width, const FontFace& face);

} // namespace kxemu::gdi32
