// %name% substitution in INF files: from the raw [Strings] section (a replacement is not
// substituted again), %% for one percent, and the numbers of the system folders.
#include <winapi/emu/internal/codepage.h>
#include <winapi/emu/internal/root.h>
#include <winapi/emu/setupapi/inf_parser.h>

#include <algorithm>
#include <map>

namespace kxemu {
namespace {

struct IgnoreCase {
  bool operator()(const std::string& a, const std::string& b) const { return upperCase(a) < upperCase(b); }
};
using StringTable = std::map<std::string, std::string, IgnoreCase>;

// The first line of [Strings] with a key gives that key's text: its first field.
StringTable stringTable(const InfFile& inf) {
  StringTable table;
  if (const InfSection* strings = inf.section("Strings")) {
    for (const InfLine& line : strings->lines) {
      if (line.key && !line.fields.empty()) {
        table.emplace(*line.key, line.fields[0]);
      }
    }
  }
  return table;
}

// The folders a number names, as Windows numbers them in INF files.
std::optional<std::string> folderNumbered(std::string_view digits) {
  if (digits.empty() || digits.size() > 5 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const std::string windows = kWindowsDirectory;
  switch (std::stoi(std::string(digits))) {
  case 10:
    return windows;
  case 11:
    return std::string(kSystemDirectory);
  case 12:
    return std::string(kSystemDirectory) + "\\drivers";
  case 17:
    return windows + "\\inf";
  case 24:
    return windows.substr(0, 3); // the system drive's root, "C:\"
  default:
    return std::nullopt;
  }
}

std::string substitute(std::string_view text, const StringTable& table) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < kInfTextLimit) {
    const std::size_t open = text.find('%', i);
    const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    if (close == std::string_view::npos) {
      out.append(text.substr(i)); // no closing percent: the rest as it stands
      break;
    }
    out.append(text.substr(i, open - i));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    i = close + 1;
    if (name.empty()) {
      out += '%';
    } else if (const auto found = table.find(std::string(name)); found != table.end()) {
      out += found->second;
    } else if (std::optional<std::string> folder = folderNumbered(name)) {
      // "%24%\name": the folder's own trailing backslash gives way to the one that follows.
      if (i < text.size() && text[i] == '\\' && !folder->empty() && folder->back() == '\\') {
        folder->pop_back();
      }
      out += *folder;
    } else {
      out.append(text.substr(open, close - open + 1)); // unknown: left with its percents
    }
  }
  if (out.size() > kInfTextLimit) {
    out.resize(kInfTextLimit);
  }
  return out;
}

} // namespace

void substituteStrings(InfFile& inf) {
  const StringTable table = stringTable(inf);
  for (InfSection& section : inf.sections) {
    for (InfLine& line : section.lines) {
      if (line.key) {
        line.key = substitute(*line.key, table);
      }
      for (std::string& field : line.fields) {
        field = substitute(field, table);
      }
    }
  }
}

} // namespace kxemu
