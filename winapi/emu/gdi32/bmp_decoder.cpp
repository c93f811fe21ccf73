// BMP decoding. Every offset is checked against the bytes there are before it is read.
#include "bmp_decoder.h"

#include <winapi/include/winapi.h>

#include "bitmaps.h"

namespace kxemu::gdi32 {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;

// Little-endian reads; each caller has already checked that the 4 (or 2) bytes exist.
std::uint32_t readU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int32_t readI32(const std::uint8_t* p) { return static_cast<std::int32_t>(readU32(p)); }

struct Header {
  long long width = 0;
  long long height = 0; // negative: top-down
  unsigned bitCount = 0;
  std::uint32_t compression = BI_RGB;
  std::uint32_t imageSize = 0;
  std::uint32_t coloursUsed = 0;
  std::size_t paletteEntrySize = 4;
  std::size_t end = 0; // where the header (and any bit-field masks) end
};

bool readHeader(const std::uint8_t* data, std::size_t size, Header& h) {
  // The file header plus the 4-byte header length must be present to tell which header follows.
  if (size < kFileHeaderSize + 4) {
    return false;
  }
  const std::uint32_t headerSize = readU32(data + kFileHeaderSize);
  // Only the 12-byte core header and the 40, 52, 56, 108 and 124-byte info headers are accepted.
  const bool core = headerSize == kCoreHeaderSize;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124) {
    return false;
  }
  if (size < kFileHeaderSize + headerSize) {
    return false;
  }
  const std::uint8_t* p = data + kFileHeaderSize;
  h.end = kFileHeaderSize + headerSize;
  // The core header has 16-bit unsigned sides, so such a file is always bottom-up. It has 3-byte
  // palette entries and no compression, image size or colour count.
  if (core) {
    h.width = readU16(p + 4);
    h.height = readU16(p + 6);
    if (readU16(p + 8) != 1) {
      return false;
    }
    h.bitCount = readU16(p + 10);
    h.paletteEntrySize = 3;
    return true;
  }
  h.width = readI32(p + 4);
  h.height = readI32(p + 8);
  if (readU16(p + 12) != 1) {
    return false;
  }
  h.bitCount = readU16(p + 14);
  h.compression = readU32(p + 16);
  h.imageSize = readU32(p + 20);
  h.coloursUsed = readU32(p + 32);
  if (h.compression == BI_BITFIELDS) {
    // The masks follow a 40-byte header and are part of the longer ones.
    const std::size_t masks = headerSize == 40 ? h.end : kFileHeaderSize + 40;
    if (headerSize == 40) {
      h.end += 12;
    }
    if (size < masks + 12 || h.bitCount != 32 || readU32(data + masks) != 0x00FF0000u ||
        readU32(data + masks + 4) != 0x0000FF00u || readU32(data + masks + 8) != 0x000000FFu) {
      return false;
    }
  } else if (h.compression != BI_RGB) {
    return false;
  }
  return true;
}

} // namespace

bool decodeBmp(const std::uint8_t* data, std::size_t size, Surface& out) {
  if (!data || size < kFileHeaderSize || data[0] != 'B' || data[1] != 'M' || size > kMaxBmpFileSize) {
    return false;
  }
  // A file that claims more bytes than it has lies; zero is what some writers leave there.
  const std::uint32_t claimed = readU32(data + 2);
  // A zero size field falls back to the real size.
  if (claimed > size) {
    return false;
  }
  // Every later check is bounded by available, not size, so bytes past a claimed size are never
  // read: with size 1000 and a claim of 800, the pixels must end by 800.
  const std::size_t available = claimed ? claimed : size;
  const std::size_t pixelsAt = readU32(data + 10);
  Header h;
  if (!readHeader(data, available, h)) {
    return false;
  }
  if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24 && h.bitCount != 32) {
    return false;
  }
  const long long width = h.width;
  const long long height = h.height < 0 ? -h.height : h.height;
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      width * height > kMaxBitmapPixels) {
    return false;
  }
  // The palette lies between the header and the pixels.
  std::size_t paletteCount = 0;
  if (h.bitCount <= 8) {
    // For example, 4 bits allow at most 16 entries, and a colour count of 0 means all 16.
    const std::size_t most = std::size_t(1) << h.bitCount;
    if (h.coloursUsed > most) {
      return false;
    }
    paletteCount = h.coloursUsed ? h.coloursUsed : most;
  } else if (h.coloursUsed > 256) {
    return false; // an optimisation palette of a deep picture, never used, but it must fit
  }
  // The count is at most 256 and entries are 3 or 4 bytes, so this cannot overflow. Requiring
  // paletteEnd <= pixelsAt <= available keeps the palette inside the data and apart from the
  // pixels.
  const std::size_t paletteEnd = h.end + paletteCount * h.paletteEntrySize;
  if (pixelsAt < paletteEnd || pixelsAt > available) {
    return false;
  }
  // Rows are padded to 4 bytes, so width 3 at 24 bits gives (72+31)/32*4 = 12 bytes.
  const std::size_t stride = static_cast<std::size_t>((width * h.bitCount + 31) / 32 * 4);
  const std::size_t imageBytes = stride * static_cast<std::size_t>(height);
  // The subtraction cannot wrap, because pixelsAt <= available was already checked. A non-zero
  // image size smaller than the computed one fails, and a larger one is allowed.
  if (imageBytes > available - pixelsAt || (h.imageSize != 0 && h.imageSize < imageBytes)) {
    return false;
  }
  std::uint32_t palette[256] = {};
  for (std::size_t i = 0; i < paletteCount; ++i) {
    const std::uint8_t* entry = data + h.end + i * h.paletteEntrySize;
    // Entries hold blue, green and red in that order, and any fourth byte is ignored, so the
    // output's top byte is 0.
    palette[i] =
        (static_cast<std::uint32_t>(entry[2]) << 16) | (static_cast<std::uint32_t>(entry[1]) << 8) | entry[0];
  }

  Surface picture(static_cast<int>(width), static_cast<int>(height));
  for (long long row = 0; row < height; ++row) {
    // A positive header height means the rows are stored bottom-up, so output row 0 reads the last
    // row in the file.
    const long long fileRow = h.height < 0 ? row : height - 1 - row;
    const std::uint8_t* bits = data + pixelsAt + static_cast<std::size_t>(fileRow) * stride;
    std::uint32_t* target =
        picture.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
    for (long long x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      if (h.bitCount == 32 || h.bitCount == 24) {
        const std::uint8_t* p = bits + x * (h.bitCount / 8);
        pixel = (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
      } else {
        const long long bit = x * h.bitCount;
        // Pixels are packed from the most significant bit. A 4-bit pixel at x=3 is bit 12, byte 1,
        // shift 8-4-4 = 0, the low nibble; a 1-bit pixel at x=0 has shift 7.
        const unsigned shift = static_cast<unsigned>(8 - h.bitCount - bit % 8);
        const std::size_t index = (bits[bit / 8] >> shift) & ((1u << h.bitCount) - 1);
        // An index can pass paletteCount when the colour count is below what the depth allows, and
        // such pixels become 0.
        pixel = index < paletteCount ? palette[index] : 0;
      }
      target[x] = pixel;
    }
  }
  // out is assigned only on success, so a failed decode leaves it as it was.
  out = std::move(picture);
  return true;
}

} // namespace kxemu::gdi32
