#pragma once

// What gdi32 offers the window system (internal to winapi/emu): device contexts on a
// window's surface, for GetDC, BeginPaint and the frame drawing of user32.
#include <winapi/emu/internal/surface.h>
#include <winapi/include/winapi.h>

#include <memory>
#include <vector>

namespace kxemu::gdi32 {

// Opens a device context that draws on `surface` (kept alive while the context lives).
// Logical (0, 0) is the surface pixel `origin` (the client area's corner); drawing is
// clipped to the union of `clip`, disjoint rectangles in surface pixels, which the caller
// has already cut to the surface. `window` is what WindowFromDC reports. Null when the
// handle table is full.
HDC openSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, std::vector<RECT> clip, HWND window);

// Ends a context opened by openSurfaceDC, restoring nothing and deleting nothing the caller
// selected (as ReleaseDC leaves created objects to their creator). False for any other
// handle.
bool closeSurfaceDC(HDC dc);

// The screen: its size (what GetSystemMetrics reports) and the desktop's colour.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr std::uint32_t kDesktopColour = 0x3A6EA5u;

// The desktop's surface, made on first use: what CreateDCA("DISPLAY") and GetDC(NULL) draw
// on and what screen snapshots show under the windows.
std::shared_ptr<Surface> displaySurface();

} // namespace kxemu::gdi32
