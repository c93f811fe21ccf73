#pragma once

// PNG files of surfaces (internal to winapi/emu): window and screen snapshots, and the
// tests that read them back. Paths are host paths.
#include <winapi/emu/internal/surface.h>

#include <string>

namespace kxemu::png {

// Writes the surface as an 8-bit RGB PNG; false when the file cannot be written.
bool write(const std::string& hostPath, const Surface& surface);

// Reads a PNG of any colour type and depth into a surface as 8-bit RGB (alpha dropped);
// false when the file is missing, damaged or more than 16384 pixels on a side.
bool read(const std::string& hostPath, Surface& out);

} // namespace kxemu::png
