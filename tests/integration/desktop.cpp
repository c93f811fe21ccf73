/*
 * Drives the real desktop for integration tests. click brings a window to the front, moves the
 * cursor to a screen point and injects a left button press and release. saveBmp copies the screen
 * area under a window's rectangle into a 24-bit bottom-up BMP file, so anything covering the
 * window is captured as well.
 */
#include "desktop.h"

#include <cstdio>
#include <vector>

namespace desktop {

bool click(HWND window, POINT screen) {
  // The window is raised before the cursor moves, and the code waits 100 ms before sending the
  // button events.
  SetForegroundWindow(window);
  SetCursorPos(screen.x, screen.y);
  Sleep(100);
  INPUT inputs[2] = {};
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].type = INPUT_MOUSE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // The result is true only if both events were inserted.
  return SendInput(2, inputs, sizeof(INPUT)) == 2;
}

bool saveBmp(HWND window, const std::string& path) {
  RECT r{};
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  // The bitmap is deselected before GetDIBits reads it, since that function needs a bitmap not
  // selected into a device context.
  SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  // A positive height makes the rows run bottom-up, as the BMP file stores them.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  // Rows are padded to 4 bytes: a width of 101 gives 303 bytes, rounded up to 304.
  const DWORD rowSize = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  std::vector<char> pixels(static_cast<std::size_t>(rowSize) * static_cast<DWORD>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info;
  header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  const bool written = std::fwrite(&header, sizeof header, 1, out) == 1 &&
                       std::fwrite(&info, sizeof info, 1, out) == 1 &&
                       std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
  // The function fails if the file could not be opened, any write was short, or closing failed.
  return std::fclose(out) == 0 && written;
}

} // namespace desktop
