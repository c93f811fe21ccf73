// FreeType faces, their Windows metrics and a glyph cache per realised font.
#include "font_engine.h"

#include <winapi/emu/internal/codepage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <ft2build.h>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace kxemu::gdi32 {
namespace {

// Fonts are read from this one folder only; the font file names chosen below are appended to it.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr int kDefaultEm = 12; // a height of 0 asks for the default size
constexpr int kMaxEm = 1024;
constexpr FT_Fixed kSlant = 0x3000; // about 10 degrees, for a missing oblique file

// A face counts as fixed-pitch when its name matches one of these names, ignoring case; any other
// non-empty name is not. An empty name decides by the pitch bits (the low two bits equal
// FIXED_PITCH) or by the family FF_MODERN.
bool fixedPitchFace(const LOGFONTA& font) {
  static const char* const fixedNames[] = {"Courier",  "Courier New",    "Fixedsys",    "Terminal",
                                           "Consolas", "Lucida Console", "System Fixed"};
  // strnlen stops at LF_FACESIZE, so a name with no terminator is not read past the array.
  const std::string_view name(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
  for (const char* fixed : fixedNames) {
    if (equalsIgnoreCase(name, fixed)) {
      return true;
    }
  }
  return name.empty() &&
         ((font.lfPitchAndFamily & 3) == FIXED_PITCH || (font.lfPitchAndFamily & 0xF0) == FF_MODERN);
}

std::string fileName(bool mono, bool bold, bool italic) {
  std::string name = mono ? "DejaVuSansMono" : "DejaVuSansCondensed";
  if (bold && italic) {
    name += "-BoldOblique";
  } else if (bold) {
    name += "-Bold";
  } else if (italic) {
    name += "-Oblique";
  }
  return name + ".ttf";
}

// Font files are read once and kept: FreeType faces are made from the bytes in memory.
const std::vector<FT_Byte>* fileBytes(const std::string& name) {
  // A file that cannot be opened is stored as an empty optional, so it is not tried again. The map
  // is never deleted, so the returned pointers and the bytes FreeType faces use stay valid for the
  // process's life.
  static auto* files = new std::map<std::string, std::optional<std::vector<FT_Byte>>>;
  auto it = files->find(name);
  if (it == files->end()) {
    std::ifstream in(std::string(kFontFolder) + name, std::ios::binary);
    std::optional<std::vector<FT_Byte>> bytes;
    if (in) {
      bytes.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    it = files->emplace(name, std::move(bytes)).first;
  }
  return it->second ? &*it->second : nullptr;
}

FT_Library library() {
  // Initialised once as a function-local static. A failed FT_Init_FreeType leaves it null for
  // good, and realiseFont then fails.
  static FT_Library instance = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return instance;
}

// Font units to pixels, rounded to nearest: 1901 units at em 12 with 2048 units per em gives
// 11.14, so 11.
int scaled(long units, int em, int unitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(units) * em / unitsPerEm));
}

class FreeTypeFace final : public FontFace {
public:
  FreeTypeFace(FT_Face face, const LOGFONTA& font, bool mono, bool bold, bool slanted, bool smoothed)
      : face_(face), slanted_(slanted), smoothed_(smoothed) {
    const FT_Long unitsPerEm = face->units_per_EM;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The OS/2 Windows ascent and descent are used when the table exists; otherwise the horizontal
    // header's values, whose descender FreeType gives as negative.
    const long winAscent = os2 ? os2->usWinAscent : face->ascender;
    const long winDescent = os2 ? os2->usWinDescent : -face->descender;
    // A negative height is the em (character height), a positive one the cell height.
    // Heights are kept to sizes a screen can show: kMaxEm pixels of em, or a cell of that em.
    const long cellLimit = kMaxEm * (winAscent + winDescent) / unitsPerEm;
    const long cell = std::min<long>(font.lfHeight, cellLimit);
    int em = kDefaultEm;
    // The negation is done in long long, so the most negative LONG does not overflow before the
    // cap.
    if (font.lfHeight < 0) {
      em = static_cast<int>(std::min<long long>(-static_cast<long long>(font.lfHeight), kMaxEm));
    } else if (font.lfHeight > 0) {
      // A cell height converts to an em by the ratio of em units to cell units: cell 16 with 2048
      // units per em and a cell of 2384 units gives 13.74, so em 14.
      em = static_cast<int>(std::lround(static_cast<double>(cell) * unitsPerEm / (winAscent + winDescent)));
    }
    em = std::clamp(em, 1, kMaxEm);
    // A pixel width of 0 makes FreeType use the height for both.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
    if (slanted_) {
      // In 16.16 fixed point 0x10000 is 1.0, so this keeps the scale and shifts x by kSlant times
      // y: a horizontal shear.
      FT_Matrix shear{0x10000, kSlant, 0, 0x10000};
      FT_Set_Transform(face, &shear, nullptr);
    }

    TEXTMETRICA& m = metrics_;
    if (font.lfHeight > 0) {
      // The cell is exactly the height asked for.
      m.tmHeight = static_cast<LONG>(cell);
      // The ascent takes its share of the exact cell in proportion to the win ascent; the descent
      // takes the rest, so the two always add up to the cell.
      m.tmAscent = scaled(winAscent, static_cast<int>(cell), static_cast<int>(winAscent + winDescent));
      m.tmDescent = m.tmHeight - m.tmAscent;
    } else {
      m.tmAscent = scaled(winAscent, em, unitsPerEm);
      m.tmDescent = scaled(winDescent, em, unitsPerEm);
      m.tmHeight = m.tmAscent + m.tmDescent;
    }
    // Internal leading is the part of the cell above the em, never negative.
    m.tmInternalLeading = std::max(0L, static_cast<long>(m.tmHeight - em));
    // External leading: the horizontal header's line gap less what the cell already holds.
    const long hheaSpan = face->ascender - face->descender;
    const long hheaGap = face->height - hheaSpan;
    m.tmExternalLeading = std::max(0, scaled(hheaGap - (winAscent + winDescent - hheaSpan), em, unitsPerEm));
    m.tmAveCharWidth = os2 ? scaled(os2->xAvgCharWidth, em, unitsPerEm) : em / 2;
    m.tmMaxCharWidth = scaled(face->max_advance_width, em, unitsPerEm);
    m.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    m.tmDigitizedAspectX = 96;
    m.tmDigitizedAspectY = 96;
    m.tmFirstChar = 32;
    m.tmLastChar = 255;
    m.tmDefaultChar = 31;
    m.tmBreakChar = 32;
    m.tmItalic = font.lfItalic ? 255 : 0;
    m.tmUnderlined = font.lfUnderline ? 255 : 0;
    m.tmStruckOut = font.lfStrikeOut ? 255 : 0;
    // TMPF_FIXED_PITCH set means a variable-pitch font.
    m.tmPitchAndFamily =
        static_cast<BYTE>(TMPF_VECTOR | TMPF_TRUETYPE | (mono ? FF_MODERN : TMPF_FIXED_PITCH | FF_SWISS));
    m.tmCharSet = ANSI_CHARSET;

    underline_ = font.lfUnderline != 0;
    strikeout_ = font.lfStrikeOut != 0;
    strokeThickness_ = std::max(1, scaled(face->underline_thickness, em, unitsPerEm));
    underlineOffset_ = std::max(1, scaled(-face->underline_position, em, unitsPerEm));
    // Negative, since the strikeout lies above the baseline. Without an OS/2 table it sits at a
    // third of the ascent.
    strikeoutOffset_ = -std::max(1, os2 ? scaled(os2->yStrikeoutPosition, em, unitsPerEm) : m.tmAscent / 3);
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  ~FreeTypeFace() override { FT_Done_Face(face_); }

  const Glyph& glyph(unsigned char c) const override {
    // Glyphs are rendered on first use and kept. A glyph that fails to load is cached empty, with
    // zero advance, and is not retried.
    std::optional<Glyph>& slot = glyphs_[c];
    if (!slot) {
      slot = render(ansiToUnicode(c));
    }
    return *slot;
  }

private:
  Glyph render(char32_t code) const {
    Glyph g;
    // Light hinting with grey levels when smoothed, one bit per pixel otherwise.
    const FT_Int32 target = smoothed_ ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO;
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER | target) != 0) {
      return g;
    }
    const FT_GlyphSlot slot = face_->glyph;
    // The advance is in 26.6 fixed point; adding 32 before the shift rounds it to the nearest
    // pixel.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 256-level grey and 1-bit bitmaps are copied; any other format keeps just the advance.
    const bool levels = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256;
    if (!levels && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
      return g;
    }
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.ink.resize(static_cast<std::size_t>(g.width) * g.rows);
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
      std::uint8_t* ink = g.ink.data() + static_cast<std::size_t>(y) * g.width;
      for (int x = 0; x < g.width; ++x) {
        // Mono bits are read most significant first: x = 10 reads byte 1, bit 5.
        ink[x] = levels ? row[x] : (((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0);
      }
    }
    return g;
  }

  FT_Face face_;
  bool slanted_;
  bool smoothed_;
  mutable std::optional<Glyph> glyphs_[256];
};

using FontKey = std::tuple<std::string, int, bool, bool, bool, bool, bool, bool>;

} // namespace

// Plain sum of cached advances, with no kerning.
int FontFace::textWidth(std::string_view text) const {
  int width = 0;
  for (char c : text) {
    width += glyph(static_cast<unsigned char>(c)).advance;
  }
  return width;
}

// When the oblique file is missing, the upright file is used and slanted instead. When the bold
// file is missing, the regular file is used, while the metrics still report FW_BOLD.
std::shared_ptr<const FontFace> realiseFont(const LOGFONTA& font) {
  const bool mono = fixedPitchFace(font);
  const bool bold = font.lfWeight >= FW_SEMIBOLD;
  const bool italic = font.lfItalic != 0;
  std::string file = fileName(mono, bold, italic);
  bool slanted = false;
  if (italic && !fileBytes(file)) {
    file = fileName(mono, bold, false);
    slanted = true;
  }
  if (bold && !fileBytes(file)) {
    file = fileName(mono, false, false);
  }
  const bool smoothed = font.lfQuality != NONANTIALIASED_QUALITY;
  // The key holds lfHeight rather than the em, and bold as weight at least 600: weights 600 and
  // 700 share a face, while two heights giving the same em do not.
  const FontKey key{
      file,    font.lfHeight, slanted, bold, font.lfItalic != 0, font.lfUnderline != 0, font.lfStrikeOut != 0,
      smoothed};
  // Faces are never evicted. A failed realisation is not stored and is retried on the next call.
  static auto* realised = new std::map<FontKey, std::shared_ptr<const FontFace>>;
  if (auto it = realised->find(key); it != realised->end()) {
    return it->second;
  }
  const std::vector<FT_Byte>* bytes = fileBytes(file);
  FT_Face face = nullptr;
  if (!bytes || !library() ||
      FT_New_Memory_Face(library(), bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &face) != 0) {
    return nullptr;
  }
  // The new face owns the FT_Face and frees it in its destructor. The bytes it was made from stay
  // in the fileBytes map.
  auto made = std::make_shared<FreeTypeFace>(face, font, mono, bold, slanted, smoothed);
  realised->emplace(key, made);
  return made;
}

} // namespace kxemu::gdi32
