/*
 * Checks the emulation's picture capture against windows whose painting is known: the client area
 * alone, the framed window with its title bar, the whole screen built from visible windows, PNG
 * round trips, input-script snapshot commands, class-brush erasing and a capped surface size.
 * twoColourProc paints the left half of a window's client area in one colour and the right half in
 * another. pixelOf turns those COLORREFs into the 0x00RRGGBB form that pictures hold.
 * paintedWindow sizes each window so its client area is exactly 64 by 40 and drains the queue, so
 * painting is done before any capture. tempPng puts the process id into file names, so test
 * processes never share a file.
 */
#include <winapi/include/emu/input_script.h>
#include <winapi/include/emu/user32_control.h>

#include "../user32_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using user32test::drainQueue;
using user32test::ScopedClass;

namespace {

// Each colour has distinct red, green and blue bytes, so a capture that put the bytes in the wrong
// order would fail to match.
constexpr COLORREF kLeftColour = RGB(0x12, 0x34, 0x56);
constexpr COLORREF kRightColour = RGB(0xC8, 0x64, 0x0A);

// Paints a known picture: the left half of the client area in one colour, the right in
// another.
LRESULT CALLBACK twoColourProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Every other message gets default handling, so erasing and the frame come from the default
  // procedure; only WM_PAINT is drawn here.
  if (message != WM_PAINT) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  // The split uses integer halving: a 64-pixel client gives two 32-pixel halves, so x < 32 is the
  // left colour; with an odd width the right half gets the extra column.
  const RECT halves[] = {{0, 0, client.right / 2, client.bottom},
                         {client.right / 2, 0, client.right, client.bottom}};
  for (int i = 0; i < 2; ++i) {
    // A new brush is made for each half and deleted right after FillRect, so painting leaves no
    // GDI object behind.
    HBRUSH brush = CreateSolidBrush(i == 0 ? kLeftColour : kRightColour);
    FillRect(dc, &halves[i], brush);
    DeleteObject(brush);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

// COLORREF is 0x00BBGGRR; pictures hold 0x00RRGGBB.
std::uint32_t pixelOf(COLORREF colour) {
  // Example: kLeftColour is RGB(0x12, 0x34, 0x56), which is 0x00563412 as a COLORREF and comes out
  // here as 0x00123456.
  return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

// Creates the window tiny at (100, 80), then grows it so the client area is exactly 64 by 40.
// AdjustWindowRectEx widens that client rectangle by the frame that the window's style adds, and
// the resulting outer size goes to SetWindowPos. Draining the queue lets WM_PAINT run before
// callers capture.
HWND paintedWindow(const ScopedClass& windowClass, const char* title) {
  HWND hwnd =
      CreateWindowExA(0, windowClass.name(), title, 0, 100, 80, 10, 10, nullptr, nullptr, nullptr, nullptr);
  RECT outer{0, 0, 64, 40};
  // The style is read back from the window, so the frame added matches the one the window really
  // has; the framed test below shows that this frame includes a title bar.
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), FALSE, 0);
  SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER);
  ShowWindow(hwnd, SW_SHOW);
  drainQueue();
  return hwnd;
}

// The process id in the file name keeps files from separate test processes apart.
std::string tempPng(const char* stem) {
  return testing::TempDir() + stem + std::to_string(GetCurrentProcessId()) + ".png";
}

} // namespace

// Checks every pixel of the client picture, then checks that writing it to PNG and reading it back
// gives the same size and identical pixel values.
TEST(EmuSnapshot, ClientPictureShowsWhatTheWindowPaintedAndSurvivesAPngFile) {
  ScopedClass windowClass(twoColourProc);
  HWND hwnd = paintedWindow(windowClass, "Known picture");
  const kxemu::Picture client = kxemu::windowPicture(hwnd, false);
  ASSERT_EQ(client.width, 64);
  ASSERT_EQ(client.height, 40);
  for (int y = 0; y < client.height; ++y) {
    for (int x = 0; x < client.width; ++x) {
      // Streaming x and y names the first pixel that differs, and ASSERT stops there instead of
      // reporting up to 2560 (64 × 40) failures.
      ASSERT_EQ(client.at(x, y), pixelOf(x < 32 ? kLeftColour : kRightColour)) << x << "," << y;
    }
  }
  const std::string path = tempPng("client");
  ASSERT_TRUE(kxemu::writePicture(client, path));
  kxemu::Picture back;
  ASSERT_TRUE(kxemu::readPicture(path, back));
  EXPECT_EQ(back.width, client.width);
  EXPECT_EQ(back.height, client.height);
  EXPECT_EQ(back.pixels, client.pixels);
  std::remove(path.c_str());
  DestroyWindow(hwnd);
}

// The framed picture covers the whole window rectangle. The client origin inside it is the offset
// from the window's top-left corner to the client's top-left corner on screen.
TEST(EmuSnapshot, FramedPictureHasTheWindowsSizeWithTheClientInsideAndATitleBarThatShowsActivation) {
  ScopedClass windowClass(twoColourProc);
  HWND hwnd = paintedWindow(windowClass, "Framed");
  RECT window{};
  GetWindowRect(hwnd, &window);
  POINT corner{0, 0};
  ClientToScreen(hwnd, &corner);
  const kxemu::Picture active = kxemu::windowPicture(hwnd, true);
  ASSERT_EQ(active.width, window.right - window.left);
  ASSERT_EQ(active.height, window.bottom - window.top);
  // insetX and insetY are the left and top frame thicknesses, with the title bar included in
  // insetY; (insetX + 63, insetY + 39) is the client's last pixel, which lies in the right half.
  const int insetX = corner.x - window.left;
  const int insetY = corner.y - window.top;
  EXPECT_EQ(active.at(insetX, insetY), pixelOf(kLeftColour));
  EXPECT_EQ(active.at(insetX + 63, insetY + 39), pixelOf(kRightColour));
  // The title bar's colour in its top-right corner, where no text reaches.
  const int barX = active.width - insetX - 2;
  // The top border is taken to be as thick as the side border, insetX, so one row below it lies
  // inside the bar; barX sits two pixels inside the right border.
  const int barY = insetX + 1;
  const std::uint32_t activeBar = active.at(barX, barY);
  // Pixel (0, 0) is the outer border, so the bar sample must differ from it to be the bar at all.
  EXPECT_NE(activeBar, active.at(0, 0)) << "the bar differs from the border";

  // Showing a second window is expected to take activation; the assertion checks that it did
  // before the bar colours are compared.
  HWND other = paintedWindow(windowClass, "Other");
  ASSERT_NE(GetActiveWindow(), hwnd);
  const kxemu::Picture inactive = kxemu::windowPicture(hwnd, true);
  EXPECT_NE(inactive.at(barX, barY), activeBar);
  // The frame is drawn the same way every time.
  EXPECT_EQ(kxemu::windowPicture(hwnd, true).pixels, inactive.pixels);
  DestroyWindow(other);
  DestroyWindow(hwnd);
}

TEST(EmuSnapshot, ScreenPictureComposesVisibleWindowsInZOrderOverTheDesktop) {
  ScopedClass windowClass(twoColourProc);
  HWND hwnd = paintedWindow(windowClass, "On screen");
  HWND hidden = paintedWindow(windowClass, "Hidden");
  // hwnd's frame starts at (100, 80) and is only a little bigger than 64 by 40, so this window,
  // moved to (400, 300) and then hidden, leaves (450, 350) showing the desktop.
  MoveWindow(hidden, 400, 300, 100, 100, TRUE);
  ShowWindow(hidden, SW_HIDE);
  const kxemu::Picture screen = kxemu::screenPicture();
  ASSERT_EQ(screen.width, GetSystemMetrics(SM_CXSCREEN));
  ASSERT_EQ(screen.height, GetSystemMetrics(SM_CYSCREEN));
  POINT corner{0, 0};
  ClientToScreen(hwnd, &corner);
  EXPECT_EQ(screen.at(corner.x, corner.y), pixelOf(kLeftColour));
  EXPECT_EQ(screen.at(corner.x + 63, corner.y), pixelOf(kRightColour));
  // This pixel lies far from both windows, so it serves as the desktop colour to compare against.
  const std::uint32_t desktop = screen.at(1279, 1023);
  EXPECT_EQ(screen.at(450, 350), desktop) << "hidden windows are not on the screen";
  // The test only checks that writing a screen-sized picture succeeds; the file is removed without
  // being read.
  const std::string path = tempPng("screen");
  ASSERT_TRUE(kxemu::writePicture(screen, path));
  std::remove(path.c_str());
  DestroyWindow(hidden);
  DestroyWindow(hwnd);
}

TEST(EmuSnapshot, ScriptSnapshotsWriteTheChosenArea) {
  ScopedClass windowClass(twoColourProc);
  user32test::WindowThread painter(windowClass);
  ShowWindow(painter.hwnd(), SW_SHOW);
  kxemu::InputScriptOptions options;
  options.snapshotFolder = testing::TempDir();
  const std::string stem = "snap" + std::to_string(GetCurrentProcessId());
  // Three snapshot lines are given: "client" for the client area, no area word for the framed
  // window, and "screen" for the whole screen. The sizes checked below show which area each line
  // wrote.
  const std::string script = "snapshot " + stem + "c.png client\n" + "snapshot " + stem + "f.png\n" +
                             "snapshot " + stem + "s.png screen\n";
  const auto result = kxemu::runInputScript(script, painter.hwnd(), options);
  ASSERT_TRUE(result.ok) << result.error.line << ": " << result.error.message;
  RECT client{};
  GetClientRect(painter.hwnd(), &client);
  RECT window{};
  GetWindowRect(painter.hwnd(), &window);
  // Each suffix is paired with the width and height its area has now: the client rectangle, the
  // full window rectangle and the screen metrics.
  const std::pair<const char*, std::pair<LONG, LONG>> expected[] = {
      {"c.png", {client.right, client.bottom}},
      {"f.png", {window.right - window.left, window.bottom - window.top}},
      {"s.png", {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}},
  };
  for (const auto& [suffix, size] : expected) {
    // Files land in snapshotFolder, joined with '/' to the name given in the script.
    const std::string path = options.snapshotFolder + "/" + stem + suffix;
    kxemu::Picture picture;
    ASSERT_TRUE(kxemu::readPicture(path, picture)) << path;
    EXPECT_EQ(picture.width, size.first) << suffix;
    EXPECT_EQ(picture.height, size.second) << suffix;
    std::remove(path.c_str());
  }
  // A direct capture after the script checks that the window still shows its own painting at (0,
  // 0), in the left colour.
  kxemu::Picture clientPicture = kxemu::windowPicture(painter.hwnd(), false);
  EXPECT_EQ(clientPicture.at(0, 0), pixelOf(kLeftColour));
}

// No WM_PAINT handler is used here, so DefWindowProcA alone must fill the client area, and the
// picture shows the class brush erasing it. WS_POPUP has no frame, so the 40 by 30 window size is
// also the client size.
TEST(EmuSnapshot, DefaultProcessingErasesWithTheClassBrush) {
  HBRUSH brush = CreateSolidBrush(kRightColour);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = brush;
  wc.lpszClassName = "KxBrushBackground";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr,
                              nullptr, nullptr, nullptr);
  // Draining the queue lets the erase and paint messages run before the capture.
  drainQueue();
  const kxemu::Picture picture = kxemu::windowPicture(hwnd, false);
  ASSERT_EQ(picture.width, 40);
  EXPECT_EQ(picture.at(0, 0), pixelOf(kRightColour));
  // (39, 29) is the last pixel of a 40 by 30 client, so both corners must show the brush colour.
  EXPECT_EQ(picture.at(39, 29), pixelOf(kRightColour));
  DestroyWindow(hwnd);
  UnregisterClassA(wc.lpszClassName, nullptr);
  DeleteObject(brush);
}

// Caps the capture surface at 32; the window still reports its 64 by 40 client and a wider frame,
// while the framed picture is no more than 32 each way.
TEST(EmuSnapshot, ASmallerLargestSurfaceKeepsFewerPixelsAndTheWholeRectangle) {
  kxemu::setLargestSurface(32);
  ScopedClass windowClass(twoColourProc);
  HWND hwnd = paintedWindow(windowClass, "Few pixels");
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  RECT client{};
  GetClientRect(hwnd, &client);
  const kxemu::Picture frame = kxemu::windowPicture(hwnd, true);
  // The cap is put back right after the one capture that needs it, before any check can end the
  // test.
  kxemu::setLargestSurface(4096);
  EXPECT_EQ(client.right, 64) << "the rectangle is the one asked for";
  EXPECT_EQ(client.bottom, 40);
  // The window is wider than 32, yet its picture fits within 32, so the cap shrinks the pixels
  // kept, not the window's rectangle.
  EXPECT_GT(rect.right - rect.left, 32);
  EXPECT_LE(frame.width, 32);
  EXPECT_LE(frame.height, 32);
  DestroyWindow(hwnd);
}
