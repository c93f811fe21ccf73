#pragma once

// Store images and texts written without the library: a byte writer of its own, the
// reference LZW of the foundation tests and a text encoder written from the text code's
// description, so what the store reads is checked against an independent writer.
#include <cstdint>
#include <string>
#include <tests/kxtools/lzw_reference.h>
#include <vector>

namespace storetest {

using Bytes = std::vector<std::uint8_t>;

struct ImageWriter {
  Bytes bytes;

  void byte(std::uint8_t v) { bytes.push_back(v); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
  }
  void text(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size() + 1));
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
  }
  void nested(const Bytes& inner) {
    u32(static_cast<std::uint32_t>(inner.size()));
    bytes.insert(bytes.end(), inner.begin(), inner.end());
  }
  void colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    byte(r);
    byte(g);
    byte(b);
  }
};

inline Bytes stringRecord(const std::string& name, std::uint32_t id, const std::string& text) {
  ImageWriter w;
  w.text(name);
  w.u32(id);
  w.text(text);
  return w.bytes;
}

// One nested buffer holding each record as a nested buffer.
inline Bytes table(const std::vector<Bytes>& records) {
  ImageWriter inner;
  for (const auto& record : records) {
    inner.nested(record);
  }
  ImageWriter outer;
  outer.nested(inner.bytes);
  return outer.bytes;
}

// Three bytes to four characters of "0-9 A-Z @ a-z #", the last group padded with zeros.
inline std::string encodeText(const Bytes& bytes) {
  static const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ@abcdefghijklmnopqrstuvwxyz#";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      v = (v << 8) | (i + k < bytes.size() ? bytes[i + k] : 0U);
    }
    for (int shift = 18; shift >= 0; shift -= 6) {
      out.push_back(alphabet[(v >> shift) & 63]);
    }
  }
  return out;
}

inline std::string storeText(const Bytes& image) { return encodeText(lzwref::compress(image)); }

} // namespace storetest
