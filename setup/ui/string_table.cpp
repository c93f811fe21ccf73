// The string table of the front end without resources: the same entries the resource script
// compiles into the Windows program.
#include <setup/ui/dialog_window.h>

namespace setupui {
namespace {

struct Entry {
  int id;
  const char* text;
};

constexpr Entry kEntries[] = {
#define SETUP_STRING(entry, name, text) {entry, text},
#include <setup/resources/string_table.inc>
#undef SETUP_STRING
};

} // namespace

std::string loadString(int id) {
  for (const Entry& entry : kEntries) {
    if (entry.id == id) {
      return entry.text;
    }
  }
  return {};
}

} // namespace setupui
