#pragma once

// PNG files of surfaces (internal to winapi/emu): window and screen snapshots, and the
// tests that read them back. Paths are host paths.
#include <winapi/emu/internal/surface.h>

#include <string>

namespace kxemu::png {

// Writes the surface as an 8-bit RGB PNG; false when the file cannot be written.
bool write(const std::string& hostPath, const Surface& surface);

// Reads an 8-bit RGB or RGBA PNG into a surface (alpha dropped); false for anything else.
bool read(const std::string& hostPath, Surface& out);

} // namespace kxemu::png
