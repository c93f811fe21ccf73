#pragma once

// BMP files (internal to gdi32): the pictures LoadImageA reads.
#include <winapi/emu/internal/surface.h>

#include <cstddef>
#include <cstdint>

namespace kxemu::gdi32 {

// The largest BMP file read.
constexpr std::size_t kMaxBmpFileSize = std::size_t(1) << 30;

// Decodes an uncompressed BMP of 1, 4, 8, 24 or 32 bits per pixel (32-bit also with the
// plain bit-field masks), bottom-up or top-down, with a core, info, V4 or V5 header, into
// top-down pixels. False for anything else and for every header that does not hold: a
// file size, offset or image size beyond the file, a palette larger than its depth allows
// or overlapping the pixels, a size beyond 32767 pixels a side or 2^28 pixels. Pixel
// indices past the palette are black.
bool decodeBmp(const std::uint8_t* data, std::size_t size, Surface& out);

} // namespace kxemu::gdi32
