/*
 * Produces pictures of one window or of the whole screen, and reads and writes them as PNG files
 * on the host. Pixels and frame details are copied while the window system lock is held. Frames
 * are then drawn on those copies and cropped or composed with the lock released, so the windows'
 * own surfaces are not drawn on.
 */
#include <winapi/emu/internal/png.h>
#include <winapi/emu/user32/frame_drawing.h>
#include <winapi/emu/user32/update_region.h>
#include <winapi/emu/user32/window_system.h>
#include <winapi/include/emu/input_control.h>

#include <algorithm>

namespace kxemu {

using namespace user32;

namespace {

// A window's pixels as they are, copied under the lock, with what its frame shows.
struct WindowCopy {
  std::shared_ptr<Surface> pixels;
  // Taken from the top-level window even when the copy is of a child.
  FrameLook look;
  // The top-level window's rectangle on the screen, where screenPicture places the copy.
  RECT onScreen{};
  RECT client{}; // in the copy's coordinates
  bool topLevel = false;
};

bool copyWindow(WindowSystem& system, const Lock& held, HWND hwnd, WindowCopy& out) {
  const Window* window = system.find(held, hwnd);
  if (window == nullptr) {
    return false;
  }
  POINT origin{};
  const auto surface = surfaceOf(system, held, *window, origin);
  if (!surface) {
    return false;
  }
  const Window* top = system.find(held, system.topLevelOf(held, hwnd));
  out.pixels = std::make_shared<Surface>(*surface);
  out.look.insets = frameOf(top->style, top->exStyle, false);
  out.look.caption = (top->style & WS_CAPTION) == WS_CAPTION;
  out.look.active = system.foreground == top->handle;
  out.look.title = top->text;
  out.onScreen = windowRectOnScreen(system, held, *top);
  out.topLevel = top == window;
  const RECT client = clientRect(*window);
  // Moved by origin into surface coordinates and cut to the surface, so crop stays inside the
  // pixels.
  out.client = intersection(offset(client, origin.x, origin.y), RECT{0, 0, surface->width, surface->height});
  return true;
}

// Copies area row by row; area must lie inside the surface, e.g. {2, 1, 5, 3} gives a 3 by 2
// picture.
Picture crop(const Surface& surface, const RECT& area) {
  Picture picture;
  picture.width = area.right - area.left;
  picture.height = area.bottom - area.top;
  for (LONG y = area.top; y < area.bottom; ++y) {
    const auto row = surface.pixels.begin() + static_cast<std::ptrdiff_t>(y) * surface.width;
    picture.pixels.insert(picture.pixels.end(), row + area.left, row + area.right);
  }
  return picture;
}

// Copies the part of at that lies on the screen: a window at x = -10 is copied from its column 10
// onto screen column 0.
void place(Surface& screen, const Surface& window, const RECT& at) {
  const RECT visible = intersection(at, RECT{0, 0, screen.width, screen.height});
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    const auto from = window.pixels.begin() + static_cast<std::ptrdiff_t>(y - at.top) * window.width;
    auto to = screen.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen.width;
    // Pixels beyond the largest surface kept are not drawn.
    const LONG right = std::min(visible.right, at.left + window.width);
    if (y - at.top < window.height && right > visible.left) {
      std::copy(from + (visible.left - at.left), from + (right - at.left), to + visible.left);
    }
  }
}

} // namespace

Picture windowPicture(HWND window, bool withFrame) {
  WindowCopy copy;
  {
    auto& system = WindowSystem::get();
    auto lock = system.lock();
    if (!copyWindow(system, lock, window, copy)) {
      // An unknown window, or one without a surface, gives an empty picture, which writePicture
      // refuses.
      return Picture{};
    }
  }
  // A child has no frame of its own.
  if (withFrame && copy.topLevel) {
    drawFrame(copy.pixels, copy.look);
    return crop(*copy.pixels, RECT{0, 0, copy.pixels->width, copy.pixels->height});
  }
  // Without a frame, or for a child, only the client area is returned.
  return crop(*copy.pixels, copy.client);
}

Picture screenPicture() {
  std::shared_ptr<Surface> screen;
  std::vector<WindowCopy> windows;
  {
    auto& system = WindowSystem::get();
    auto lock = system.lock();
    screen = std::make_shared<Surface>(*desktopSurface(system, lock));
    const auto& order = system.zOrder(lock);
    // Walked backwards and placed in that order, so the first window in zOrder is drawn last, on
    // top.
    for (auto hwnd = order.rbegin(); hwnd != order.rend(); ++hwnd) {
      const Window* window = system.find(lock, *hwnd);
      WindowCopy copy;
      if (isVisible(system, lock, *window) && copyWindow(system, lock, *hwnd, copy)) {
        windows.push_back(std::move(copy));
      }
    }
  }
  for (const WindowCopy& copy : windows) {
    drawFrame(copy.pixels, copy.look);
    place(*screen, *copy.pixels, copy.onScreen);
  }
  return crop(*screen, RECT{0, 0, screen->width, screen->height});
}

bool writePicture(const Picture& picture, const std::string& hostPath) {
  if (picture.width <= 0 || picture.height <= 0) {
    return false;
  }
  Surface surface;
  surface.width = picture.width;
  surface.height = picture.height;
  surface.pixels = picture.pixels;
  return png::write(hostPath, surface);
}

bool readPicture(const std::string& hostPath, Picture& picture) {
  Surface surface;
  // On failure picture is left as it was.
  if (!png::read(hostPath, surface)) {
    return false;
  }
  picture.width = surface.width;
  picture.height = surface.height;
  picture.pixels = std::move(surface.pixels);
  return true;
}

} // namespace kxemu
