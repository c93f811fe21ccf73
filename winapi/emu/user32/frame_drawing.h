#pragma once

// The window frame of snapshots: plain and stable (a border, a title bar in the active or
// inactive colour with the caption), so pictures compare across runs.
#include <winapi/emu/internal/surface.h>
#include <winapi/include/winapi.h>

#include <memory>
#include <string>

namespace kxemu::user32 {

struct FrameLook {
  RECT insets{}; // how far the client area lies inside the window, as frameOf says
  bool caption = false;
  bool active = false;
  std::string title;
};

// Draws the frame over the surface's edges (the window's whole rectangle).
void drawFrame(const std::shared_ptr<Surface>& surface, const FrameLook& look);

} // namespace kxemu::user32
