#pragma once

// A user's hands and eyes on a real Windows desktop (under Wine with an X server): clicks
// through the system's input queue and pictures of windows as the screen shows them.
#include <winapi/include/winapi.h>

#include <string>

namespace desktop {

// Brings the window to the front and clicks the left button at a screen point; false when
// the input was not taken.
bool click(HWND window, POINT screen);

// The window with its frame as the screen shows it, written as a 24-bit BMP file; false when
// the file cannot be written.
bool saveBmp(HWND window, const std::string& path);

} // namespace desktop
