#pragma once

// The program's texts: entries of its string table, by name, and their %1/%2 placeholders.
#include <string>
#include <string_view>

namespace setup::text {

enum Id : int {
#define SETUP_STRING(entry, name, text) name = entry,
#include <setup/resources/string_table.inc>
#undef SETUP_STRING
};

std::string load(Id id);
// The entry with %1 and %2 replaced by the arguments (other % sequences stay as they are).
std::string format(Id id, std::string_view first, std::string_view second = {});
std::string substitute(std::string_view pattern, std::string_view first, std::string_view second);

} // namespace setup::text
