// Prefixes, line ends, word breaks and end ellipses for DrawTextA.
#include "text_layout.h"

namespace kxemu::gdi32 {
namespace {

// Text with one flag per character, cut into lines.
struct Marked {
  std::string text;
  std::vector<bool> marks;

  void push(char c, bool mark) {
    text += c;
    marks.push_back(mark);
  }
  // Copies the characters in [from, to) together with their flags, so the text and the marks stay
  // the same length. Requires from <= to <= size.
  Marked slice(std::size_t from, std::size_t to) const {
    return Marked{text.substr(from, to - from),
                  std::vector<bool>(marks.begin() + static_cast<std::ptrdiff_t>(from),
                                    marks.begin() + static_cast<std::ptrdiff_t>(to))};
  }
};

// When prefixes are on, '&' is dropped and the character after it is kept, marked unless it is
// another '&'. For example, "&File&&" gives "File&" with only the F marked. A lone '&' at the very
// end stays as an unmarked literal.
Marked takePrefixes(std::string_view text, bool prefixes) {
  Marked out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (prefixes && text[i] == '&' && i + 1 < text.size()) {
      ++i;
      out.push(text[i], text[i] != '&');
    } else {
      out.push(text[i], false);
    }
  }
  return out;
}

// Every '\r', '\n' or "\r\n" ends a paragraph, so "a\n\nb" gives "a", "" and "b". A line end at
// the very end leaves start == size and adds nothing. Empty text still yields one empty paragraph,
// so a line is produced.
std::vector<Marked> splitLineEnds(const Marked& text) {
  std::vector<Marked> paragraphs;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.text.size(); ++i) {
    const char c = text.text[i];
    if (c == '\r' || c == '\n') {
      paragraphs.push_back(text.slice(start, i));
      if (c == '\r' && i + 1 < text.text.size() && text.text[i + 1] == '\n') {
        ++i;
      }
      start = i + 1;
    }
  }
  if (start < text.text.size() || paragraphs.empty()) {
    paragraphs.push_back(text.slice(start, text.text.size()));
  }
  return paragraphs;
}

// Always appends at least one line per paragraph, because of the do-while; an empty paragraph
// gives one empty line.
void wrapParagraph(const Marked& paragraph, int width, const FontFace& face, std::vector<Marked>& lines) {
  const std::string& s = paragraph.text;
  // offsets[k]: width of the first k characters.
  std::vector<int> offsets(s.size() + 1, 0);
  for (std::size_t k = 0; k < s.size(); ++k) {
    offsets[k + 1] = offsets[k] + face.glyph(static_cast<unsigned char>(s[k])).advance;
  }
  // Trailing spaces are left out when measuring and when cutting, so they never push a word onto
  // the next line.
  auto trimmedEnd = [&](std::size_t from, std::size_t to) {
    while (to > from && s[to - 1] == ' ') {
      --to;
    }
    return to;
  };
  std::size_t start = 0;
  do {
    // The longest run of whole words from start that fits; at least one word.
    std::size_t end = std::string::npos;
    std::size_t i = start;
    // Each step takes the spaces before a word plus the word itself.
    while (i < s.size()) {
      std::size_t j = i;
      while (j < s.size() && s[j] == ' ') {
        ++j;
      }
      while (j < s.size() && s[j] != ' ') {
        ++j;
      }
      const bool fits = offsets[trimmedEnd(start, j)] - offsets[start] <= width;
      // A word that overflows is still taken when it is the first on the line, so a word wider
      // than `width` gets a line of its own. Otherwise the line ends before that word.
      if (!fits && end != std::string::npos) {
        break;
      }
      end = j;
      i = j;
      if (!fits) {
        break;
      }
    }
    // Only reached when start == size, which happens for an empty paragraph.
    if (end == std::string::npos) {
      end = s.size();
    }
    lines.push_back(paragraph.slice(start, trimmedEnd(start, end)));
    start = end;
    // Spaces at the break are skipped, so the next line starts at a word.
    while (start < s.size() && s[start] == ' ') {
      ++start;
    }
  } while (start < s.size());
}

// Drops characters from the end until the kept part plus "..." fits. If "..." alone is wider than
// `width`, keep falls to 0 and the line becomes just "...". The dots are unmarked.
void addEllipsis(Marked& line, int width, const FontFace& face) {
  const int dots = face.textWidth("...");
  std::size_t keep = line.text.size();
  while (keep > 0 && face.textWidth(std::string_view(line.text).substr(0, keep)) + dots > width) {
    --keep;
  }
  line = line.slice(0, keep);
  for (int i = 0; i < 3; ++i) {
    line.push('.', false);
  }
}

} // namespace

// With DT_SINGLELINE, line-end characters stay in the text as they are. The ellipsis applies to
// each line after wrapping, and each line's width is measured after that cut.
std::vector<TextLine> layoutText(std::string_view text, UINT format, int width, const FontFace& face) {
  const Marked all = takePrefixes(text, (format & DT_NOPREFIX) == 0);
  std::vector<Marked> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(all);
  } else {
    for (const Marked& paragraph : splitLineEnds(all)) {
      if (format & DT_WORDBREAK) {
        wrapParagraph(paragraph, width, face, lines);
      } else {
        lines.push_back(paragraph);
      }
    }
  }
  std::vector<TextLine> out;
  out.reserve(lines.size());
  for (Marked& line : lines) {
    if ((format & DT_END_ELLIPSIS) && face.textWidth(line.text) > width) {
      addEllipsis(line, width, face);
    }
    const int lineWidth = face.textWidth(line.text);
    out.push_back(TextLine{std::move(line.text), std::move(line.marks), lineWidth});
  }
  return out;
}

} // namespace kxemu::gdi32
