#pragma once

// Hardware input, looking at the screen and input scripts for the emulated window system
// (Linux only; not part of the Windows API). Input is injected as the system would produce
// it: the key state changes at once (GetAsyncKeyState), and the messages reach the queue of
// the thread whose window takes them (the capture window, else the window under the mouse;
// the focus window, else the active one for keys), where the window is settled when the
// message is retrieved, as on Windows.
#include <winapi/include/emu/user32.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kxemu {

enum class MouseButton { Left, Right, Middle };

// The mouse, in screen coordinates or in a window's client coordinates.
void moveMouse(POINT screen);
void moveMouse(HWND window, POINT client);
void pressMouse(MouseButton button);
void releaseMouse(MouseButton button);
// Moves there, presses and releases.
void click(POINT screen, MouseButton button = MouseButton::Left);
void click(HWND window, POINT client, MouseButton button = MouseButton::Left);
// Presses at `from`, moves in a few steps to `to` and releases there.
void drag(POINT fromScreen, POINT toScreen, MouseButton button = MouseButton::Left);
void drag(HWND window, POINT fromClient, POINT toClient, MouseButton button = MouseButton::Left);

// Keys by virtual key (VK_LSHIFT and the like tell the side). Pressing a key that is down
// repeats it.
void pressKey(BYTE virtualKey);
void releaseKey(BYTE virtualKey);
void tapKey(BYTE virtualKey);
// Presses and releases the keys of each character on a US keyboard, with shift where
// needed; false, typing nothing, when a character has no key there.
bool typeText(const std::string& text);

// Waits until the thread has looked at its queue and found nothing to retrieve (sent,
// posted, input and paint messages all handled), as WaitForInputIdle does for a process.
// False when the time runs out or the thread has no queue.
bool waitForInputIdle(DWORD threadId, DWORD timeoutMs);

// The state of the input: the active (foreground) window, the focus and capture windows,
// the mouse position on the screen and the cursor shown.
struct InputState {
  HWND active = nullptr;
  HWND focus = nullptr;
  HWND capture = nullptr;
  POINT mouse{};
  HCURSOR cursor = nullptr;
};
InputState inputState();
// The standard cursor's resource id (32512 for IDC_ARROW and so on), 0 for no cursor, -1
// for a cursor that is not a standard one.
int cursorId(HCURSOR cursor);

// Pixels of the screen and of windows, each 0x00RRGGBB in rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};
// A window's client area, or the whole window with its frame (title bar with the caption,
// border) drawn as it is now; empty for a window without pixels. Take pictures while the
// window's thread is idle (waitForInputIdle): its painting is not waited for.
Picture windowPicture(HWND window, bool withFrame);
// The visible top-level windows over the desktop, in Z order.
Picture screenPicture();
// PNG files of pictures (host paths); false when the file cannot be written or read.
bool writePicture(const Picture& picture, const std::string& hostPath);
bool readPicture(const std::string& hostPath, Picture& picture);

} // namespace kxemu
