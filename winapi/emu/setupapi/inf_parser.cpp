// The INF scanner: bytes to ANSI text, text to sections, lines, keys and fields.
#include <winapi/emu/internal/codepage.h>
#include <winapi/emu/setupapi/inf_parser.h>

#include <algorithm>

namespace kxemu {
namespace {

constexpr char kEndOfFile = '\x1a'; // Control-Z ends the text wherever it stands

// Blanks within a line; the line break is not one of them.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The text as ANSI. NUL characters read as spaces, as Windows takes them.
std::string decodeText(std::string_view bytes) {
  std::string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string wide;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    text = utf16ToAnsi(wide);
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = utf8ToAnsi(bytes.substr(3));
  } else {
    text.assign(bytes);
  }
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

void appendCapped(std::string& out, std::string_view more) {
  if (out.size() < kInfTextLimit) {
    out.append(more.substr(0, kInfTextLimit - out.size()));
  }
}

class Scanner {
public:
  explicit Scanner(std::string text) : text_(std::move(text)) {}

  InfParseResult run() {
    while (!atEnd() && result_.error == ERROR_SUCCESS) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (blank(c)) {
        ++pos_;
      } else if (c == ';') {
        skipToLineEnd();
      } else if (c == '[') {
        readSectionName();
      } else {
        readEntry();
      }
    }
    // Text outside any section is an error, unless the file has a [Strings] section.
    if (result_.error == ERROR_SUCCESS && strayLine_ != 0 && !result_.inf.section("Strings")) {
      fail(ERROR_EXPECTED_SECTION_NAME, strayLine_);
    }
    return std::move(result_);
  }

private:
  // How an item of a line ended.
  enum class Stop { Equals, Comma, LineEnd };

  bool atEnd() const { return pos_ >= text_.size() || text_[pos_] == kEndOfFile; }
  bool atLineEnd() const { return atEnd() || text_[pos_] == '\n'; }
  void skipToLineEnd() {
    while (!atLineEnd()) {
      ++pos_;
    }
  }
  void fail(DWORD error, UINT line) {
    result_.error = error;
    result_.errorLine = line;
  }

  // "[name]" with anything after it on the line ignored; a repeated name continues that section.
  void readSectionName() {
    const std::size_t start = ++pos_;
    while (!atLineEnd() && text_[pos_] != ']') {
      ++pos_;
    }
    if (atLineEnd()) {
      fail(ERROR_BAD_SECTION_NAME_LINE, line_);
      return;
    }
    const std::string name = text_.substr(start, pos_ - start);
    if (name.size() > kInfSectionNameLimit) {
      fail(ERROR_SECTION_NAME_TOO_LONG, line_);
      return;
    }
    auto& sections = result_.inf.sections;
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [&](const InfSection& s) { return equalsIgnoreCase(s.name, name); });
    current_ = found - sections.begin();
    if (found == sections.end()) {
      sections.push_back({name, {}});
    }
    skipToLineEnd();
  }

  // One line: "key = field, field", or "field, field" without a key.
  void readEntry() {
    const UINT startLine = line_;
    InfLine entry;
    std::string item;
    Stop stop = readItem(true, item);
    if (stop == Stop::Equals) {
      entry.key = item;
      stop = Stop::Comma;
    } else {
      entry.fields.push_back(item);
    }
    while (stop == Stop::Comma) {
      stop = readItem(false, item);
      entry.fields.push_back(item);
    }
    if (!entry.key && entry.fields.size() == 1) {
      entry.key = entry.fields[0];
    }
    if (current_ < 0) {
      strayLine_ = strayLine_ ? strayLine_ : startLine;
      return;
    }
    result_.inf.sections[static_cast<std::size_t>(current_)].lines.push_back(std::move(entry));
  }

  // One key or field: blanks around it dropped, blanks inside kept, quoted parts taken as
  // they stand. Stops before the line break, after ',' or (for the key) '='.
  Stop readItem(bool keyPosition, std::string& out) {
    out.clear();
    std::string blanks; // seen after the text so far; kept only if more text follows
    bool started = false;
    while (!atLineEnd()) {
      const char c = text_[pos_];
      if (blank(c)) {
        if (started) {
          blanks += c;
        }
        ++pos_;
        continue;
      }
      if (c == ';') {
        skipToLineEnd();
        return Stop::LineEnd;
      }
      if (c == ',') {
        ++pos_;
        return Stop::Comma;
      }
      if (c == '=' && keyPosition) {
        ++pos_;
        return Stop::Equals;
      }
      if (c == '\\') {
        const std::size_t after = pastBackslashes();
        if (after >= text_.size() || text_[after] == kEndOfFile) {
          pos_ = after; // a backslash before the end of the text continues nothing
          return Stop::LineEnd;
        }
        if (text_[after] == '\n') {
          // Continuation: the item goes on after the next line's leading blanks.
          blanks.clear();
          pos_ = after + 1;
          ++line_;
          while (!atLineEnd() && blank(text_[pos_])) {
            ++pos_;
          }
          continue;
        }
        // Not at the end of the line: the backslashes and blanks are text.
        appendCapped(out, blanks);
        appendCapped(out, std::string_view(text_).substr(pos_, after - pos_));
        blanks.clear();
        started = true;
        pos_ = after;
        continue;
      }
      appendCapped(out, blanks);
      blanks.clear();
      started = true;
      if (c == '"') {
        ++pos_;
        readQuoted(out);
      } else {
        appendCapped(out, std::string_view(&c, 1));
        ++pos_;
      }
    }
    return Stop::LineEnd;
  }

  // Inside quotes up to the closing quote or the line's end; "" is one quote.
  void readQuoted(std::string& out) {
    while (!atLineEnd()) {
      const char c = text_[pos_++];
      if (c != '"') {
        appendCapped(out, std::string_view(&c, 1));
      } else if (pos_ < text_.size() && text_[pos_] == '"') {
        appendCapped(out, "\"");
        ++pos_;
      } else {
        return;
      }
    }
  }

  // From a backslash: past further backslashes, blanks and a comment. Where that lands
  // (line break, end of text, anything else) tells what the backslash was.
  std::size_t pastBackslashes() const {
    std::size_t p = pos_ + 1;
    const auto lineGoesOn = [&] { return p < text_.size() && text_[p] != '\n' && text_[p] != kEndOfFile; };
    while (lineGoesOn() && (text_[p] == '\\' || blank(text_[p]))) {
      ++p;
    }
    if (lineGoesOn() && text_[p] == ';') {
      while (lineGoesOn()) {
        ++p;
      }
    }
    return p;
  }

  std::string text_;
  std::size_t pos_ = 0;
  UINT line_ = 1;
  UINT strayLine_ = 0;          // the first line outside any section
  std::ptrdiff_t current_ = -1; // the section lines go to
  InfParseResult result_;
};

bool win4Signature(const std::string& text) {
  return equalsIgnoreCase(text, "$Chicago$") || equalsIgnoreCase(text, "$Windows NT$") ||
         equalsIgnoreCase(text, "$Windows 95$");
}

} // namespace

const InfSection* InfFile::section(std::string_view name) const {
  const auto found = std::find_if(sections.begin(), sections.end(),
                                  [&](const InfSection& s) { return equalsIgnoreCase(s.name, name); });
  return found == sections.end() ? nullptr : &*found;
}

const InfLine* InfFile::line(std::string_view sectionName, std::string_view key) const {
  const InfSection* found = section(sectionName);
  if (!found) {
    return nullptr;
  }
  const auto match = std::find_if(found->lines.begin(), found->lines.end(),
                                  [&](const InfLine& l) { return l.key && equalsIgnoreCase(*l.key, key); });
  return match == found->lines.end() ? nullptr : &*match;
}

const std::string* InfFile::value(std::string_view sectionName, std::string_view key) const {
  const InfLine* found = line(sectionName, key);
  return found && !found->fields.empty() ? &found->fields[0] : nullptr;
}

bool InfFile::hasWin4Signature() const {
  const std::string* signature = value("Version", "Signature");
  return signature && win4Signature(*signature);
}

InfParseResult parseInf(std::string_view bytes) {
  InfParseResult result = Scanner(decodeText(bytes)).run();
  if (result.error == ERROR_SUCCESS) {
    substituteStrings(result.inf);
  }
  return result;
}

} // namespace kxemu
