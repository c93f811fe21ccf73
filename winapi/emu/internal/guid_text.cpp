/*
 * Converts GUIDs to and from the 38-character braced text. guidText formats the four fields with
 * snprintf in the chosen case. parseGuidText first checks the length and the fixed punctuation
 * positions, then reads each hexadecimal field with parseHex into a local GUID. It copies that
 * GUID out only when every field parses.
 */
#include <winapi/emu/internal/guid_text.h>

#include <cstdio>

namespace kxemu {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Reads exactly `digits` characters from `at`, most significant first, so "0A" gives 10. There is
// no bounds check, so the caller must have checked the text's length. Returns false on the first
// non-hex character, leaving `value` partly built.
bool parseHex(std::string_view text, std::size_t at, int digits, unsigned long& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int v = hexValue(text[at + static_cast<std::size_t>(i)]);
    if (v < 0) {
      return false;
    }
    value = (value << 4) | static_cast<unsigned>(v);
  }
  return true;
}

} // namespace

std::string guidText(const GUID& guid, bool lowerCase) {
  // One more than the text length, for snprintf's terminating null.
  char text[kGuidTextLength + 1];
  std::snprintf(text, sizeof text,
                lowerCase ? "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}"
                          : "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

bool parseGuidText(std::string_view text, GUID& guid) {
  // The braces sit at 0 and 37 and the dashes at 9, 14, 19 and 24; the hex fields fill every other
  // position.
  if (text.size() != kGuidTextLength || text[0] != '{' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-' || text[37] != '}') {
    return false;
  }
  GUID parsed{};
  unsigned long v = 0;
  if (!parseHex(text, 1, 8, v)) {
    return false;
  }
  parsed.Data1 = static_cast<DWORD>(v);
  if (!parseHex(text, 10, 4, v)) {
    return false;
  }
  parsed.Data2 = static_cast<WORD>(v);
  if (!parseHex(text, 15, 4, v)) {
    return false;
  }
  parsed.Data3 = static_cast<WORD>(v);
  // The eight bytes of Data4: two pairs before the fourth dash (20, 22), then six pairs after it
  // (25 to 35).
  static constexpr std::size_t offsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!parseHex(text, offsets[i], 2, v)) {
      return false;
    }
    parsed.Data4[i] = static_cast<BYTE>(v);
  }
  // `guid` is written only here, so a failed parse leaves it unchanged.
  guid = parsed;
  return true;
}

} // namespace kxemu
