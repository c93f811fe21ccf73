#pragma once

// Bitmap resources as PNG files, so a reviewer sees a store's pictures without a viewer for
// raw pixels. The files are written uncompressed (deflate's stored blocks): small enough
// for user-interface bitmaps and free of any library, so every build of the tool has it.
#include <string>

class KxBitmapResource;

// False when the bitmap has no pixels or the file cannot be written.
bool writeBitmapPng(const KxBitmapResource& bitmap, const std::string& path);
