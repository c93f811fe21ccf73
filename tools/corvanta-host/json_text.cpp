/*
 * Writes a JsonDocument as indented text. jsonText starts the recursive write at depth 0, and
 * write picks the output by the value's type, recursing into members one level deeper. quoted
 * escapes strings byte by byte and leaves bytes 0x80 and above untouched.
 */
#include "json_text.h"

#include <cstdio>

namespace {

void quoted(const std::string& text, std::string& out) {
  out += '"';
  for (const char c : text) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += escaped;
      } else {
        out += c;
      }
    }
  }
  out += '"';
}

void newLine(int depth, std::string& out) {
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void write(const JsonDocument& value, int depth, std::string& out) {
  if (value.is_object() || value.is_array()) {
    out += value.is_object() ? '{' : '[';
    bool first = true;
    for (auto member = value.begin(); member != value.end(); ++member) {
      // A comma is written before every member after the first, so no trailing comma appears.
      if (!first) {
        out += ',';
      }
      first = false;
      newLine(depth + 1, out);
      if (value.is_object()) {
        quoted(member.key(), out);
        out += ": ";
      }
      write(member.value(), depth + 1, out);
    }
    // The closing bracket goes on its own line at the parent's depth, so an empty array is written
    // as "[", a newline, then "]".
    newLine(depth, out);
    out += value.is_object() ? '}' : ']';
  } else if (value.is_string()) {
    quoted(value.get_ref<const std::string&>(), out);
  } else if (value.is_boolean()) {
    out += value.get<bool>() ? "true" : "false";
  } else if (value.is_number_float()) {
    char text[32];
    // %.17g gives enough digits for a double to read back exactly; 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value.get<double>());
    out += text;
  } else if (value.is_number_unsigned()) {
    out += std::to_string(value.get<unsigned long long>());
  } else if (value.is_number_integer()) {
    out += std::to_string(value.get<long long>());
  } else {
    out += "null";
  }
}

} // namespace

std::string jsonText(const JsonDocument& document) {
  std::string out;
  write(document, 0, out);
  return out;
}
