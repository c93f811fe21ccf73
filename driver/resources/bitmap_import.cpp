// Bitmap files into bitmap resources, through the platform's own loader, so the compiler
// takes every file the system can show.
#include <driver/resources/bitmap_resource.h>

bool KxBitmapResource::importFile(const char* path) {
  HANDLE image = LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if (image != nullptr) {
    readBitmap(static_cast<HBITMAP>(image));
    DeleteObject(image);
    return true;
  }
  HANDLE icon = LoadImageA(nullptr, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE);
  if (icon == nullptr) {
    return false;
  }
  setSize(0, 0);
  DestroyIcon(static_cast<HICON>(icon));
  return true;
}

void KxBitmapResource::readBitmap(HBITMAP bitmap) {
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // A display context refuses a bitmap; the selection is undone only where it was made.
  HGDIOBJ previous = display != nullptr ? SelectObject(display, bitmap) : nullptr;
  BITMAP size{};
  if (GetObjectA(bitmap, sizeof size, &size) != static_cast<int>(sizeof size) ||
      !setSize(size.bmWidth, size.bmHeight)) {
    setSize(0, 0);
  } else {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (GetDIBits(display, bitmap, 0, static_cast<UINT>(height_), pixels_.get(), &info, DIB_RGB_COLORS) <=
        0) {
      setSize(0, 0);
    }
  }
  if (previous != nullptr) {
    SelectObject(display, previous);
  }
  if (display != nullptr) {
    DeleteDC(display);
  }
}
