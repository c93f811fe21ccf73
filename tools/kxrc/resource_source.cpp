/*
 * Parses the line-based resource source. readResourceSource numbers the lines from 1 and hands
 * each one to SourceReader, which dispatches on the first word and uses LineReader to take words
 * and quoted texts from the rest. A bad line adds "LINE: message" and reading goes on, so one pass
 * reports every bad line. Entries that parse are appended to the source, and string and bitmap ids
 * are checked for duplicates in separate sets kept across lines.
 */
#include <tools/kxrc/resource_source.h>

#include <cctype>
#include <set>
#include <sstream>

namespace {

// The words of one line: bare tokens, and at most one quoted text kept apart.
class LineReader {
public:
  // Keeps a reference, so the line must outlive the reader; position_ only moves forward.
  explicit LineReader(const std::string& line) : line_(line) {}

  bool atEnd() {
    skipSpace();
    return position_ >= line_.size();
  }

  // A word runs up to the next whitespace, and a quote inside it is an ordinary character; quoted
  // texts must be read with quoted. Returns false at the end of the line.
  bool word(std::string& out) {
    skipSpace();
    out.clear();
    while (position_ < line_.size() && !std::isspace(static_cast<unsigned char>(line_[position_]))) {
      out += line_[position_++];
    }
    return !out.empty();
  }

  // A text in double quotes with its escapes; false with the reason otherwise.
  bool quoted(std::string& out, std::string& reason) {
    skipSpace();
    out.clear();
    if (position_ >= line_.size() || line_[position_] != '"') {
      reason = "a text in double quotes expected";
      return false;
    }
    ++position_;
    while (position_ < line_.size()) {
      const char c = line_[position_++];
      if (c == '"') {
        return true;
      }
      // Escapes are decoded as they are read, so an escaped quote does not end the text.
      if (c != '\\') {
        out += c;
      } else if (!escape(out, reason)) {
        return false;
      }
    }
    reason = "the text has no closing double quote";
    return false;
  }

private:
  void skipSpace() {
    while (position_ < line_.size() && std::isspace(static_cast<unsigned char>(line_[position_]))) {
      ++position_;
    }
  }

  // Called with position_ just after the backslash.
  bool escape(std::string& out, std::string& reason) {
    if (position_ >= line_.size()) {
      reason = "the text ends in a backslash";
      return false;
    }
    const char c = line_[position_++];
    switch (c) {
    case '"':
    case '\\':
      out += c;
      return true;
    case 'n':
      out += '\n';
      return true;
    case 't':
      out += '\t';
      return true;
    case 'x':
      return hexByte(out, reason);
    default:
      reason = std::string("unknown escape \\") + c;
      return false;
    }
  }

  // Exactly two digits are consumed, in either case, so "\x41B" is the byte 0x41 followed by a
  // literal B.
  bool hexByte(std::string& out, std::string& reason) {
    int value = 0;
    for (int i = 0; i < 2; ++i) {
      const char c = position_ < line_.size() ? line_[position_] : '\0';
      if (!std::isxdigit(static_cast<unsigned char>(c))) {
        reason = "\\x needs two hexadecimal digits";
        return false;
      }
      value =
          value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
      ++position_;
    }
    // A zero byte is refused because the text is later passed on as a C string (fillStore uses
    // c_str), which would end at it.
    if (value == 0) {
      reason = "a text cannot hold a zero byte";
      return false;
    }
    out += static_cast<char>(value);
    return true;
  }

  const std::string& line_;
  std::size_t position_ = 0;
};

// Only plain digits are accepted, with no sign. At most ten digits keep the value well within 64
// bits while still covering 4294967295; "4294967296" has ten digits but fails the limit.
bool decimal(const std::string& word, std::uint64_t max, std::uint64_t& value) {
  if (word.empty() || word.size() > 10) {
    return false;
  }
  value = 0;
  for (const char c : word) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value <= max;
}

bool validName(const std::string& name) {
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') {
      return false;
    }
  }
  return !name.empty();
}

class SourceReader {
public:
  SourceReader(ResourceSource& source, std::vector<std::string>& errors) : source_(source), errors_(errors) {}

  void readLine(const std::string& line, std::int32_t number) {
    number_ = number;
    LineReader in(line);
    std::string keyword;
    // An empty or blank line yields no word. Any first word that begins with '#' marks a comment,
    // even when more characters follow the '#' directly.
    if (!in.word(keyword) || keyword[0] == '#') {
      return;
    }
    if (keyword == "palette") {
      readPalette(in);
    } else if (keyword == "string") {
      readString(in);
    } else if (keyword == "bitmap") {
      readBitmap(in);
    } else {
      error("unknown entry \"" + keyword + "\" (palette, string or bitmap)");
    }
  }

private:
  // Every message carries number_, so readLine sets it before reading anything from the line.
  void error(const std::string& message) { errors_.push_back(std::to_string(number_) + ": " + message); }

  bool finished(LineReader& in) {
    if (!in.atEnd()) {
      error("unexpected words at the end of the line");
      return false;
    }
    return true;
  }

  void readPalette(LineReader& in) {
    std::string words[4];
    std::uint64_t values[4] = {};
    // The index is limited to 0 to 14 and each component to 0 to 255. The first bad word ends the
    // line with a single message.
    const std::uint64_t limits[4] = {14, 255, 255, 255};
    for (int i = 0; i < 4; ++i) {
      if (!in.word(words[i]) || !decimal(words[i], limits[i], values[i])) {
        error(i == 0 ? "a palette index from 0 to 14 expected" : "colour components from 0 to 255 expected");
        return;
      }
    }
    if (finished(in)) {
      source_.palette.push_back({static_cast<std::int32_t>(values[0]), static_cast<std::uint8_t>(values[1]),
                                 static_cast<std::uint8_t>(values[2]), static_cast<std::uint8_t>(values[3])});
    }
  }

  // The id and the name that open a string or bitmap entry.
  bool readIdAndName(LineReader& in, std::set<std::uint32_t>& taken, std::uint32_t& id, std::string& name) {
    std::string word;
    std::uint64_t value = 0;
    // Zero is refused, so valid ids start at 1.
    if (!in.word(word) || !decimal(word, 0xFFFFFFFFu, value) || value == 0) {
      error("an id from 1 to 4294967295 expected");
      return false;
    }
    if (!in.word(name) || !validName(name)) {
      error("a name of letters, digits, \"_\" and \"-\" expected");
      return false;
    }
    id = static_cast<std::uint32_t>(value);
    // Strings and bitmaps use separate sets, so the same id may serve both a string and a bitmap.
    if (!taken.insert(id).second) {
      error("the id " + word + " is used twice");
      return false;
    }
    return true;
  }

  void readString(LineReader& in) {
    ResourceSourceString entry;
    std::string reason;
    if (!readIdAndName(in, stringIds_, entry.id, entry.name)) {
      return;
    }
    if (!in.quoted(entry.text, reason)) {
      error(reason);
    } else if (finished(in)) {
      source_.strings.push_back(std::move(entry));
    }
  }

  void readBitmap(LineReader& in) {
    ResourceSourceBitmap entry;
    // The line number is kept because fillStore reads the bitmap files later and reports problems
    // with it.
    entry.line = number_;
    if (!readIdAndName(in, bitmapIds_, entry.id, entry.name)) {
      return;
    }
    // The file is a single bare word, so its path cannot contain spaces.
    if (!in.word(entry.file)) {
      error("a bitmap file expected");
    } else if (finished(in)) {
      source_.bitmaps.push_back(std::move(entry));
    }
  }

  ResourceSource& source_;
  std::vector<std::string>& errors_;
  std::set<std::uint32_t> stringIds_;
  std::set<std::uint32_t> bitmapIds_;
  std::int32_t number_ = 0;
};

} // namespace

bool readResourceSource(const std::string& text, ResourceSource& source, std::vector<std::string>& errors) {
  const std::size_t before = errors.size();
  SourceReader reader(source, errors);
  std::istringstream in(text);
  std::string line;
  for (std::int32_t number = 1; std::getline(in, line); ++number) {
    // getline drops the '\n'; removing the '\r' makes a file with CRLF line ends read the same.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    reader.readLine(line, number);
  }
  // Only the errors this call added count, so the list passed in may already hold messages.
  return errors.size() == before;
}
