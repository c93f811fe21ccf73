#pragma once

// Making bitmaps (internal to gdi32), shared by the DIB calls and LoadImageA.
#include "objects.h"

namespace kxemu::gdi32 {

// The largest bitmap made: sides and pixel count (a gigabyte of pixels).
constexpr int kMaxBitmapSide = 32767;
constexpr long long kMaxBitmapPixels = 1LL << 28;

// A zeroed 32-bit bitmap; null when the size is outside the limits.
std::shared_ptr<Bitmap> makeBitmap(int width, int height, bool bottomUp);
// Puts it in the handle table; null (ERROR_NOT_ENOUGH_MEMORY) for a null bitmap or a full table.
HBITMAP insertBitmap(std::shared_ptr<Bitmap> bitmap);

} // namespace kxemu::gdi32
