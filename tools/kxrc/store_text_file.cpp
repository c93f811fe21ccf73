/*
 * Reads a store text from a file that is either plain text, where each non-space byte must have a
 * text-code value of 63 or less, or a generated source, where the text sits in write lines and a
 * chain call names the next file. readStoreTextFile picks the kind by whether the write prefix
 * appears anywhere in the contents. It gathers the characters into one string and replaces the
 * caller's buffer only after every check has passed. readGeneratedSources follows the chain file
 * by file and keeps a set of visited paths, so a loop is reported instead of followed.
 */
#include <tools/kxrc/store_text_file.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

bool readWholeFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching the end of the file sets eofbit, not badbit, so a complete read still returns true;
  // only a hard read error fails.
  return !in.bad();
}

// Far beyond any store; keeps every length within the byte buffer's 32-bit sizes.
constexpr std::size_t kLargestFile = std::size_t(1) << 28;

const std::string kWrite = "cBuffer.write(\"";
const std::string kChainCall = "xgf_buildResources_";

// The characters of one write line; false when the count it passes is not theirs.
bool writeLine(const std::string& line, std::string& characters) {
  // The closing quote is searched for after the prefix, so the written characters cannot hold a
  // quote. For example, cBuffer.write("abc",3); has its quote at 18, gives "abc", and leaves
  // "3);", which matches; a space after the comma would not.
  const std::size_t close = line.find('"', kWrite.size());
  if (close == std::string::npos || line.compare(close, 2, "\",") != 0) {
    return false;
  }
  characters = line.substr(kWrite.size(), close - kWrite.size());
  const std::string rest = line.substr(close + 2);
  return rest == std::to_string(characters.size()) + ");";
}

// The file named by "xgf_buildResources_K(cBuffer);" after the writes: base_K.cpp.
std::string chainedFile(const std::string& path, const std::string& call) {
  // The number is whatever lies between the prefix and the first '(', so
  // "xgf_buildResources_2(cBuffer);" gives "2".
  const std::string number = call.substr(kChainCall.size(), call.find('(') - kChainCall.size());
  std::string base = path.size() > 4 && path.compare(path.size() - 4, 4, ".cpp") == 0
                         ? path.substr(0, path.size() - 4)
                         : path;
  // A later file of a chain is named base_N.cpp: its successor takes the same base.
  const std::size_t underscore = base.rfind('_');
  // Trailing _digits are stripped, so a first file "res_3.cpp" and a call with 2 name "res_2.cpp",
  // and "res.cpp" with 2 also names "res_2.cpp". A base ending in a bare '_' is kept whole.
  if (underscore != std::string::npos && underscore + 1 < base.size() &&
      base.find_first_not_of("0123456789", underscore + 1) == std::string::npos) {
    base.erase(underscore);
  }
  return base + "_" + number + ".cpp";
}

bool readGeneratedSources(const std::string& firstPath, const std::string& firstContents, std::string& text,
                          std::string& error) {
  // Holds every file already read; the chain stops with an error when it names one of them again.
  std::set<std::string> seen;
  std::string path = firstPath;
  std::string contents = firstContents;
  while (true) {
    seen.insert(path);
    std::istringstream in(contents);
    std::string line;
    std::string next;
    // Numbers count from 1 and serve only the error message.
    for (std::int32_t number = 1; std::getline(in, line); ++number) {
      // Stripped for CRLF files; otherwise the rest of a write line would end in '\r' and fail the
      // count check.
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      std::string characters;
      if (line.rfind(kWrite, 0) == 0) {
        if (!writeLine(line, characters)) {
          error = path + ":" + std::to_string(number) + ": a write line whose count is not its length";
          return false;
        }
        text += characters;
      } else if (line.rfind("   " + kChainCall, 0) == 0) {
        // Always built from firstPath, not from the current path, so every file of the chain
        // shares the first file's base.
        next = chainedFile(firstPath, line.substr(3));
      }
    }
    // A file with no chain call ends the chain, and the characters gathered so far are the result.
    if (next.empty()) {
      return true;
    }
    if (seen.count(next) != 0) {
      error = path + ": the chain of files comes back to " + next;
      return false;
    }
    // contents is replaced here, so the next pass of the loop parses the chained file.
    if (!readWholeFile(next, contents)) {
      error = "cannot read " + next + ", which " + path + " chains to";
      return false;
    }
    path = next;
  }
}

} // namespace

bool readStoreTextFile(const std::string& path, KxByteBuffer& text, StoreTextKind& kind, std::string& error) {
  std::string contents;
  if (!readWholeFile(path, contents)) {
    error = "cannot read " + path;
    return false;
  }
  if (contents.size() > kLargestFile) {
    error = path + " is too large for a store text";
    return false;
  }
  std::string characters;
  // Any occurrence of the write prefix, even in the middle of a line, makes the whole file a
  // generated source.
  if (contents.find(kWrite) != std::string::npos) {
    kind = StoreTextKind::GeneratedSource;
    if (!readGeneratedSources(path, contents, characters, error)) {
      return false;
    }
  } else {
    kind = StoreTextKind::Text;
    // White space is dropped; any other byte whose text-code value is above 63 rejects the file.
    for (const char c : contents) {
      if (std::isspace(static_cast<unsigned char>(c))) {
        continue;
      }
      if (kxTextCodeValue(static_cast<std::uint8_t>(c)) > 63) {
        error = path + " is neither a store text nor a generated source";
        return false;
      }
      characters += c;
    }
  }
  // An empty result is an error for both kinds, for example a file of blank lines or a generated
  // source without write lines.
  if (characters.empty()) {
    error = path + " holds no store text";
    return false;
  }
  // The caller's buffer is touched only here, so on every failure it keeps its earlier contents.
  text.reset(0);
  text.write(characters.data(), static_cast<std::int32_t>(characters.size()));
  return true;
}
