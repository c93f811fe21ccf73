#pragma once

// Control of the emulated GDI for tests and tools. Not part of the Windows API, and not
// available on Windows (where GetGuiResources(process, GR_GDIOBJECTS) tells the same).
#include <cstddef>

namespace kxemu {

// GDI objects the process holds now: pens, brushes, fonts, bitmaps and device contexts it
// created and has not deleted. Stock objects are not counted.
std::size_t gdiObjectCount();

} // namespace kxemu
