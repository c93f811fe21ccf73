/*
 * Checks the window frame arithmetic. AdjustWindowRectEx is tested over several styles against a
 * real window's client rectangle and client-to-screen mapping. The frame of a caption style is
 * compared with the system metrics. SetWindowPos is checked against the resulting rectangles and
 * the WM_MOVE and WM_SIZE the window receives. Windows start from createWindow's (10, 20) and 300
 * x 200, and the expected rectangles are derived from that.
 */
#include "user32_test_support.h"

#include <gtest/gtest.h>

using user32test::createWindow;
using user32test::drainQueue;
using user32test::messageLog;
using user32test::recordingProc;
using user32test::ScopedClass;

namespace {

// Returns a vector so that EXPECT_EQ compares all four edges at once and prints them on failure.
std::vector<LONG> corners(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

struct StyleCase {
  const char* name;
  DWORD style;
  DWORD exStyle;
};

// The cases cover a window with no frame, one with a border, a dialog frame, a client edge on top
// of a border, and the caption frames of overlapped windows.
const StyleCase kStyles[] = {
    {"Overlapped", WS_OVERLAPPED, 0},
    {"OverlappedWindow", WS_OVERLAPPEDWINDOW, 0},
    {"Popup", WS_POPUP, 0},
    {"BorderedPopup", WS_POPUP | WS_BORDER, 0},
    {"DialogFrame", WS_POPUP | WS_DLGFRAME, 0},
    {"ClientEdge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE},
};

class User32WindowFrame : public testing::TestWithParam<StyleCase> {};

} // namespace

// The window size for a client size, by AdjustWindowRectEx, gives that client size back.
TEST_P(User32WindowFrame, AdjustWindowRectExRoundTripsTheClientSize) {
  const StyleCase& c = GetParam();
  ScopedClass windowClass(recordingProc);
  HWND hwnd = createWindow(windowClass, c.style, nullptr, "", c.exStyle);
  ASSERT_NE(hwnd, nullptr);
  // The window's own styles (an overlapped window gets a caption and a border).
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
  // AdjustWindowRectEx grows this client rectangle outward by the frame. With a 1-pixel frame on
  // each side it becomes {-1, -1, 425, 313}, a window of 426 x 314.
  RECT outer{0, 0, 424, 312};
  ASSERT_TRUE(AdjustWindowRectEx(&outer, style, FALSE, exStyle));
  // The window is sized to the adjusted outer size, so its client area should come out at exactly
  // 424 x 312.
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 100, 120, outer.right - outer.left, outer.bottom - outer.top,
                           SWP_NOZORDER | SWP_NOACTIVATE));
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(corners(client), (std::vector<LONG>{0, 0, 424, 312}));
  // The client area's corner on the screen is the window's corner less the frame's offset.
  POINT corner{0, 0};
  ASSERT_TRUE(ClientToScreen(hwnd, &corner));
  // In the 1-pixel example, outer.left is -1, so the client corner is at x 101.
  EXPECT_EQ(corner.x, 100 - outer.left);
  EXPECT_EQ(corner.y, 120 - outer.top);
  POINT back = corner;
  ASSERT_TRUE(ScreenToClient(hwnd, &back));
  EXPECT_EQ(back.x, 0);
  EXPECT_EQ(back.y, 0);
  DestroyWindow(hwnd);
}

// CaseName names each instance after its StyleCase name, for example
// Cases/User32WindowFrame.AdjustWindowRectExRoundTripsTheClientSize/Popup.
INSTANTIATE_TEST_SUITE_P(Cases, User32WindowFrame, testing::ValuesIn(kStyles), user32test::CaseName{});

TEST(User32Geometry, OverlappedWindowsHaveACaptionAndABorderWithTheSystemsMetrics) {
  ScopedClass windowClass(recordingProc);
  // Style 0 is WS_OVERLAPPED, and the test asserts that the window gets WS_CAPTION anyway.
  HWND hwnd = createWindow(windowClass, 0);
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  RECT frame{0, 0, 0, 0};
  // With an empty rectangle, the adjusted edges are the frame widths alone. Left and top come out
  // negative: the dialog frame on the left, and the caption plus the dialog frame on top.
  AdjustWindowRectEx(&frame, WS_CAPTION, FALSE, 0);
  EXPECT_EQ(-frame.left, GetSystemMetrics(SM_CXDLGFRAME));
  EXPECT_EQ(frame.right, GetSystemMetrics(SM_CXFIXEDFRAME));
  EXPECT_EQ(-frame.top, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME));
  DestroyWindow(hwnd);
}

TEST(User32Geometry, SetWindowPosMovesAndSizesAsItsFlagsSayAndTellsTheWindow) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = createWindow(windowClass, WS_POPUP);
  drainQueue();
  messageLog().clear();
  RECT rect{};
  // SWP_NOSIZE keeps the 300 x 200 size, so the rectangle is {40, 50, 340, 250}.
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(corners(rect), (std::vector<LONG>{40, 50, 340, 250}));
  // SWP_NOMOVE keeps the corner at (40, 50), so a 120 x 80 size gives {40, 50, 160, 130}.
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(corners(rect), (std::vector<LONG>{40, 50, 160, 130}));
  const auto moves = messageLog().of(hwnd, WM_MOVE);
  ASSERT_FALSE(moves.empty());
  // The last WM_MOVE carries the client origin. A plain popup has no frame, so that origin is the
  // window's own (40, 50).
  EXPECT_EQ(moves.back().lParam, MAKELPARAM(40, 50));
  const auto sizes = messageLog().of(hwnd, WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  // With no frame, the client size in WM_SIZE equals the window size of 120 x 80.
  EXPECT_EQ(sizes.back().lParam, MAKELPARAM(120, 80));
  DestroyWindow(hwnd);
}

TEST(User32Geometry, SetWindowPosCanShowAndHide) {
  ScopedClass windowClass(recordingProc);
  // No WS_VISIBLE, so the window starts hidden.
  HWND hwnd = createWindow(windowClass, WS_POPUP);
  ASSERT_TRUE(
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  ASSERT_TRUE(
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  DestroyWindow(hwnd);
}
