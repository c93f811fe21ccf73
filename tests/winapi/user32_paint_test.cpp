/*
 * Tests when WM_PAINT exists and how it is removed. InvalidateRect grows the update region and
 * ValidateRect shrinks it. While the region is not empty, retrieving messages yields WM_PAINT
 * after posted messages and before due timers, and removing it does not validate. quietWindow
 * gives each test a shown window with an empty region and an empty log. retrieveAll takes
 * everything from the queue, validating on each WM_PAINT so the loop ends.
 */
#include "user32_test_support.h"

#include <gtest/gtest.h>

using user32test::createWindow;
using user32test::drainQueue;
using user32test::messageLog;
using user32test::recordingProc;
using user32test::ScopedClass;

namespace {

// A shown window with nothing left to paint or retrieve.
HWND quietWindow(const ScopedClass& windowClass) {
  HWND hwnd = createWindow(windowClass, WS_POPUP | WS_VISIBLE);
  // Showing the window leaves paint work behind. Draining dispatches it, ValidateRect clears
  // whatever region is left, and the second drain takes whatever that produced, all before the log
  // is cleared.
  drainQueue();
  ValidateRect(hwnd, nullptr);
  drainQueue();
  messageLog().clear();
  return hwnd;
}

std::vector<UINT> retrieveAll(HWND hwnd) {
  std::vector<UINT> taken;
  MSG msg;
  // WM_PAINT stays until it is validated: the loop validates after seeing it.
  while (PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE)) {
    taken.push_back(msg.message);
    if (msg.message == WM_PAINT) {
      ValidateRect(hwnd, nullptr);
    }
  }
  return taken;
}

std::vector<LONG> corners(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

struct EraseCase {
  const char* name;
  // erase is the flag passed to InvalidateRect, and eraseAnswer is what the procedure returns for
  // WM_ERASEBKGND, where nonzero means the window erased.
  BOOL erase;
  LRESULT eraseAnswer;
  bool expectEraseMessage;
  BOOL expectFErase;
};

// No erase asked: no WM_ERASEBKGND and fErase FALSE. Answer 1: the message is sent and fErase is
// FALSE. Answer 0: the message is sent and fErase is TRUE, leaving the erasing to the paint
// handler.
const EraseCase kEraseCases[] = {
    {"NoEraseAsked", FALSE, 1, false, FALSE},
    {"ErasedByTheWindow", TRUE, 1, true, FALSE},
    {"LeftToThePaintHandler", TRUE, 0, true, TRUE},
};

class User32PaintErase : public testing::TestWithParam<EraseCase> {};

} // namespace

TEST(User32Paint, PaintComesAfterPostedMessagesAndStaysUntilValidated) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = quietWindow(windowClass);
  ASSERT_TRUE(InvalidateRect(hwnd, nullptr, FALSE));
  PostMessageA(hwnd, WM_USER + 1, 0, 0);
  PostMessageA(hwnd, WM_USER + 2, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_REMOVE));
  // Both peeks return WM_PAINT, because removing it leaves the update region as it was.
  ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_REMOVE)) << "removing does not validate";
  // The posted messages come first and WM_PAINT comes last, although it was invalidated before
  // they were posted.
  EXPECT_EQ(retrieveAll(hwnd), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT}));
  EXPECT_FALSE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
  DestroyWindow(hwnd);
}

TEST(User32Paint, PaintComesBeforeDueTimers) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = quietWindow(windowClass);
  // Timer 7 runs at the shortest period, and the 100 ms sleep makes it due before the window is
  // invalidated; WM_PAINT still comes first.
  ASSERT_NE(SetTimer(hwnd, 7, USER_TIMER_MINIMUM, nullptr), 0u);
  Sleep(100);
  InvalidateRect(hwnd, nullptr, FALSE);
  EXPECT_EQ(retrieveAll(hwnd), (std::vector<UINT>{WM_PAINT, WM_TIMER}));
  KillTimer(hwnd, 7);
  DestroyWindow(hwnd);
}

TEST(User32Paint, UpdateAreaGrowsByInvalidationAndShrinksByValidation) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = quietWindow(windowClass);
  RECT update{};
  // With no update region, the result is FALSE and the rectangle is zeroed.
  EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
  EXPECT_EQ(corners(update), (std::vector<LONG>{0, 0, 0, 0}));
  const RECT first{10, 10, 30, 20};
  const RECT second{50, 40, 70, 60};
  InvalidateRect(hwnd, &first, FALSE);
  InvalidateRect(hwnd, &second, FALSE);
  ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  // The bounding box of {10, 10, 30, 20} and {50, 40, 70, 60} is {10, 10, 70, 60}.
  EXPECT_EQ(corners(update), (std::vector<LONG>{10, 10, 70, 60}));
  ValidateRect(hwnd, &first);
  ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  // Once the first area is validated, the bounding box shrinks to the second area alone.
  EXPECT_EQ(corners(update), corners(second));
  // Invalidation is cut to the client area.
  ValidateRect(hwnd, nullptr);
  const RECT beyond{250, 150, 900, 900};
  InvalidateRect(hwnd, &beyond, FALSE);
  RECT client{};
  GetClientRect(hwnd, &client);
  ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  // The popup's client area is 300 x 200, so the right and bottom edges are cut from 900 to the
  // client edges.
  EXPECT_EQ(corners(update), (std::vector<LONG>{250, 150, client.right, client.bottom}));
  ValidateRect(hwnd, nullptr);
  // A null rectangle is accepted; the call then only reports whether a region is left.
  EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
  DestroyWindow(hwnd);
}

TEST(User32Paint, HiddenWindowsAreNotPainted) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = createWindow(windowClass, WS_POPUP);
  drainQueue();
  // The call succeeds on a hidden window, but the update region stays empty.
  EXPECT_TRUE(InvalidateRect(hwnd, nullptr, TRUE));
  EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  DestroyWindow(hwnd);
}

TEST_P(User32PaintErase, BeginPaintErasesWhenAskedReportsItAndValidates) {
  const EraseCase& c = GetParam();
  ScopedClass windowClass(recordingProc);
  HWND hwnd = quietWindow(windowClass);
  // recordingProc returns this value for WM_ERASEBKGND instead of passing the message to
  // DefWindowProcA.
  messageLog().answer(WM_ERASEBKGND, c.eraseAnswer);
  const RECT area{20, 30, 60, 50};
  InvalidateRect(hwnd, &area, c.erase);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(ps.hdc, dc);
  // BeginPaint's paint rectangle is the area that was invalidated.
  EXPECT_EQ(corners(ps.rcPaint), corners(area));
  EXPECT_EQ(ps.fErase, c.expectFErase);
  const auto erases = messageLog().of(hwnd, WM_ERASEBKGND);
  ASSERT_EQ(erases.size(), c.expectEraseMessage ? 1u : 0u);
  if (c.expectEraseMessage) {
    EXPECT_EQ(erases[0].wParam, reinterpret_cast<WPARAM>(dc)) << "erasing uses the paint context";
  }
  EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE)) << "BeginPaint validates";
  EndPaint(hwnd, &ps);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  DestroyWindow(hwnd);
}

INSTANTIATE_TEST_SUITE_P(Cases, User32PaintErase, testing::ValuesIn(kEraseCases), user32test::CaseName{});

TEST(User32Paint, DefaultProcessingOfPaintValidates) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = quietWindow(windowClass);
  // TRUE asks for erasing, so BeginPaint, reached from DefWindowProcA's WM_PAINT handling, sends
  // WM_ERASEBKGND.
  InvalidateRect(hwnd, nullptr, TRUE);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_REMOVE));
  DispatchMessageA(&msg);
  EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_TRUE(messageLog().saw(hwnd, WM_ERASEBKGND)) << "through BeginPaint";
  DestroyWindow(hwnd);
}

TEST(User32Paint, UpdateWindowPaintsAtOnceAndOnlyWhenNeeded) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = quietWindow(windowClass);
  // With an empty region, UpdateWindow sends no WM_PAINT but still returns TRUE.
  EXPECT_TRUE(UpdateWindow(hwnd));
  EXPECT_FALSE(messageLog().saw(hwnd, WM_PAINT));
  InvalidateRect(hwnd, nullptr, FALSE);
  // WM_PAINT goes straight to the procedure, not through the queue. DefWindowProcA handles it
  // there and validates, so no region is left afterwards.
  EXPECT_TRUE(UpdateWindow(hwnd));
  EXPECT_TRUE(messageLog().saw(hwnd, WM_PAINT));
  EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
  DestroyWindow(hwnd);
}

TEST(User32Paint, ClientAreaContextIsReleasedOnce) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = quietWindow(windowClass);
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  // ReleaseDC returns 1 when it releases the context.
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  DestroyWindow(hwnd);
}
