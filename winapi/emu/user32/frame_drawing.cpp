/*
 * Paints a window's non-client frame onto its surface: the face colour in the insets around the
 * client area, a one-pixel outline at the surface's edge, and for a captioned window a title bar
 * whose text is drawn through a GDI device context opened on the surface. drawFrame is the entry
 * point, and every fill is clipped to the surface.
 */
#include <winapi/emu/internal/window_dc.h>
#include <winapi/emu/user32/frame_drawing.h>
#include <winapi/emu/user32/update_region.h>

#include <algorithm>

namespace kxemu::user32 {

namespace {

constexpr std::uint32_t kOutline = 0x404040u;
constexpr std::uint32_t kFace = 0xD4D0C8u;
constexpr std::uint32_t kActiveCaption = 0x0A246Au;
constexpr std::uint32_t kInactiveCaption = 0x808080u;
constexpr std::uint32_t kActiveTitle = 0xFFFFFFu;
constexpr std::uint32_t kInactiveTitle = 0xD4D0C8u;

// Clips to the surface first, so a rectangle reaching past an edge fills only what lies inside;
// pixels are stored row after row, width pixels per row.
void fill(Surface& surface, const RECT& rect, std::uint32_t colour) {
  const RECT inside = intersection(rect, RECT{0, 0, surface.width, surface.height});
  for (LONG y = inside.top; y < inside.bottom; ++y) {
    auto row = surface.pixels.begin() + static_cast<std::ptrdiff_t>(y) * surface.width;
    std::fill(row + inside.left, row + inside.right, colour);
  }
}

// The parts of the surface outside the client area.
void fillFrame(Surface& surface, const RECT& insets, std::uint32_t colour) {
  const LONG w = surface.width;
  const LONG h = surface.height;
  // The top and bottom strips span the full width; the side strips fill only between them, so no
  // pixel is filled twice.
  fill(surface, RECT{0, 0, w, insets.top}, colour);
  fill(surface, RECT{0, h - insets.bottom, w, h}, colour);
  fill(surface, RECT{0, insets.top, insets.left, h - insets.bottom}, colour);
  fill(surface, RECT{w - insets.right, insets.top, w, h - insets.bottom}, colour);
}

void drawTitle(const std::shared_ptr<Surface>& surface, const RECT& bar, const FrameLook& look) {
  // The context clips to the title bar alone, so long text cannot spill onto the frame.
  HDC dc = gdi32::openSurfaceDC(surface, POINT{0, 0}, std::vector<RECT>{bar}, nullptr);
  if (dc == nullptr) {
    return;
  }
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
  // Without the font, the text is drawn in the context's current font and nothing is selected
  // back.
  HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, look.active ? kActiveTitle : kInactiveTitle);
  RECT text{bar.left + 3, bar.top, bar.right - 3, bar.bottom};
  DrawTextA(dc, look.title.c_str(), -1, &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (font != nullptr) {
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  gdi32::closeSurfaceDC(dc);
}

} // namespace

void drawFrame(const std::shared_ptr<Surface>& surface, const FrameLook& look) {
  const RECT& insets = look.insets;
  // A window with no insets has no frame, and nothing is painted.
  if (insets.left + insets.top + insets.right + insets.bottom == 0) {
    return;
  }
  fillFrame(*surface, insets, kFace);
  // A dark outline round the whole window.
  fillFrame(*surface, RECT{1, 1, 1, 1}, kOutline);
  if (!look.caption) {
    return;
  }
  // The title bar fills the caption rows inside the border, less a line above the client area.
  const RECT bar{insets.left, insets.left, surface->width - insets.right, insets.top - 1};
  fill(*surface, bar, look.active ? kActiveCaption : kInactiveCaption);
  drawTitle(surface, bar, look);
}

} // namespace kxemu::user32
