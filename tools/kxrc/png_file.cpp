/*
 * Writes a bitmap resource as a PNG file without a library. writeBitmapPng turns the resource's
 * pixels into RGB scan lines. storedZlib wraps those lines in a zlib stream of uncompressed
 * deflate blocks. chunk frames the IHDR, IDAT and IEND chunks, each with a big-endian length and a
 * CRC-32.
 */
#include <driver/resources/bitmap_resource.h>
#include <tools/kxrc/png_file.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// This is the CRC-32 that PNG uses, with the reflected polynomial 0xEDB88320, and its table is
// built once on the first call. The value is inverted on entry and on exit, so passing a previous
// result as crc continues the checksum.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) {
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      }
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  }
  return ~crc;
}

void putBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so start is taken after the length is
  // written.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian(out, crc32(out.data() + start, out.size() - start));
}

// The scan lines in a zlib stream of stored blocks.
Bytes storedZlib(const Bytes& raw) {
  // 0x78 0x01 declares a 32 KB window and the lowest level; read as one 16-bit number it is a
  // multiple of 31, as the zlib header check requires.
  Bytes out = {0x78, 0x01};
  // a and b build the Adler-32 of the uncompressed bytes, which is appended big-endian after the
  // blocks.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  std::size_t position = 0;
  // A do-while loop ensures that even empty input yields one final, empty block. Each block holds
  // at most 65535 bytes and starts with the final flag, then LEN and its complement, both
  // little-endian. For example, 70000 bytes give one block of 65535 and then a final block of
  // 4465.
  do {
    const std::size_t size = std::min<std::size_t>(raw.size() - position, 65535);
    const bool last = position + size == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(size));
    out.push_back(static_cast<std::uint8_t>(size >> 8));
    out.push_back(static_cast<std::uint8_t>(~size));
    out.push_back(static_cast<std::uint8_t>(~size >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(position),
               raw.begin() + static_cast<std::ptrdiff_t>(position + size));
    position += size;
  } while (position < raw.size());
  putBigEndian(out, (b << 16) | a);
  return out;
}

} // namespace

bool writeBitmapPng(const KxBitmapResource& bitmap, const std::string& path) {
  if (bitmap.pixels() == nullptr) {
    return false;
  }
  const auto width = static_cast<std::uint32_t>(bitmap.width());
  const auto height = static_cast<std::uint32_t>(bitmap.height());
  // Top row first, each row a filter byte (none) and red, green, blue per pixel; the
  // resource's rows are bottom-up in blue, green, red, unused.
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    // PNG row y reads resource row height-1-y, at 4 bytes per pixel; with a height of 16, the
    // first PNG row comes from resource row 15.
    const std::uint8_t* row = bitmap.pixels() + static_cast<std::size_t>(height - 1 - y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      raw.push_back(row[x * 4 + 2]);
      raw.push_back(row[x * 4 + 1]);
      raw.push_back(row[x * 4]);
    }
  }
  Bytes header;
  putBigEndian(header, width);
  putBigEndian(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter choice, no interlace
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", storedZlib(raw));
  chunk(file, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // flush returns the stream, whose state reports a failed open or a failed write alike.
  return static_cast<bool>(out.flush());
}
