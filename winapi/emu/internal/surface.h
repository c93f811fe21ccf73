#pragma once

// A pixel surface of the emulated display (internal to winapi/emu): a top-level window's
// frame and client area, a memory bitmap or the screen. The window system owns the
// surfaces of windows; gdi32 draws on any surface through a device context.
#include <cstdint>
#include <vector>

namespace kxemu {

// 32-bit pixels in rows from the top, each 0x00RRGGBB: in memory the bytes B, G, R, 0,
// exactly as a top-down 32-bit DIB holds them, so GetDIBits and snapshots copy rows.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Surface() = default;
  Surface(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
};

} // namespace kxemu
