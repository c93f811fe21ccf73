#pragma once

// INF text as SetupAPI reads it (internal): the syntax in setupapi.h turned into sections of
// lines, each line with an optional key and its fields, every %name% already replaced.
#include <winapi/include/winapi.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxemu {

// Fields, keys and substituted texts are cut here; section names longer than this are refused.
inline constexpr std::size_t kInfTextLimit = MAX_INF_STRING_LENGTH;
inline constexpr std::size_t kInfSectionNameLimit = 255;

struct InfLine {
  // "key = ..." lines have a key; so has a line that is one field without '=' (the field).
  std::optional<std::string> key;
  std::vector<std::string> fields;
};

struct InfSection {
  std::string name;
  std::vector<InfLine> lines;
};

struct InfFile {
  std::vector<InfSection> sections;

  // The section of that name (ignoring case), or null.
  const InfSection* section(std::string_view name) const;
  // The first line of the section with that key (ignoring case), or null.
  const InfLine* line(std::string_view sectionName, std::string_view key) const;
  // The first field of that line, or null when there is no such line or it has no field.
  const std::string* value(std::string_view sectionName, std::string_view key) const;
  // [Version] Signature is "$Chicago$", "$Windows NT$" or "$Windows 95$".
  bool hasWin4Signature() const;
};

struct InfParseResult {
  InfFile inf;
  DWORD error = ERROR_SUCCESS; // ERROR_EXPECTED_SECTION_NAME, ERROR_BAD_SECTION_NAME_LINE, ...
  UINT errorLine = 0;          // 1-based line of the error
};

// Parses a whole INF file's bytes and replaces %name% in keys and fields.
InfParseResult parseInf(std::string_view bytes);

// Replaces %name% from the file's raw [Strings] section and the system folders' numbers.
void substituteStrings(InfFile& inf);

} // namespace kxemu
