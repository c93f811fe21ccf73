/*
 * Looks up string-table entries by Id through setupui::loadString and fills their %1 and %2
 * placeholders in one left-to-right scan.
 */
#include <setup/texts.h>
#include <setup/ui/dialog_window.h>

namespace setup::text {

std::string load(Id id) { return setupui::loadString(id); }

std::string format(Id id, std::string_view first, std::string_view second) {
  return substitute(load(id), first, second);
}

std::string substitute(std::string_view pattern, std::string_view first, std::string_view second) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A trailing '%' or a '%3' is copied as it is, and inserted text is never scanned again.
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      out += pattern[i + 1] == '1' ? first : second;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

} // namespace setup::text
