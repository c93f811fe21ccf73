// LoadImageA on a file of arbitrary bytes. A picture that loads has a size within the
// limits and every row can be read back; anything else gives no image; nothing is read
// outside the file and no GDI object is left behind.
#include <winapi/include/emu/gdi32_control.h>
#include <winapi/include/winapi.h>

#include "fuzz_system.h"

#include <fstream>
#include <vector>

namespace {

constexpr const char* kImage = "C:\\picture.bmp";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  useFreshSystemRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream file(kxemu::hostPath(kImage), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  HANDLE image = LoadImageA(nullptr, kImage, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if (!image) {
    check(GetLastError() == ERROR_INVALID_DATA);
    check(kxemu::gdiObjectCount() == 0);
    return 0;
  }
  BITMAP bitmap{};
  check(GetObjectA(image, sizeof bitmap, &bitmap) == static_cast<int>(sizeof bitmap));
  check(bitmap.bmWidth > 0 && bitmap.bmWidth <= 32767 && bitmap.bmHeight > 0 && bitmap.bmHeight <= 32767);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{
      sizeof(BITMAPINFOHEADER), bitmap.bmWidth, bitmap.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<DWORD> pixels(static_cast<std::size_t>(bitmap.bmWidth) *
                            static_cast<std::size_t>(bitmap.bmHeight));
  HDC dc = CreateCompatibleDC(nullptr);
  check(GetDIBits(dc, static_cast<HBITMAP>(image), 0, static_cast<UINT>(bitmap.bmHeight), pixels.data(),
                  &info, DIB_RGB_COLORS) == bitmap.bmHeight);
  for (DWORD pixel : pixels) {
    check((pixel & 0xFF000000u) == 0);
  }
  check(DeleteDC(dc) && DeleteObject(image));
  check(kxemu::gdiObjectCount() == 0);
  return 0;
}
