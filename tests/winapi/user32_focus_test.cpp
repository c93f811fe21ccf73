/*
 * Tests how activation, keyboard focus and mouse capture pass between windows, and the order and
 * parameters of the messages sent on the way. Each test registers a class whose procedure is
 * recordingProc and builds two shown popups through TwoWindows. The fixture makes the first window
 * active, drains the queue and only then clears the shared message log, so the log holds just what
 * the test itself caused. Under Wine, both the fixture and activeAfterHandOver pump messages until
 * the driver's delayed focus events have arrived, and only then do the tests assert.
 */
#include "user32_test_support.h"

#include <gtest/gtest.h>

using user32test::createWindow;
using user32test::drainQueue;
using user32test::messageLog;
using user32test::recordingProc;
using user32test::ScopedClass;

namespace {

using Pairs = std::vector<std::pair<HWND, UINT>>;

// Two shown top-level windows side by side, the first one active, the log cleared.
struct TwoWindows {
  explicit TwoWindows(const ScopedClass& windowClass)
      : first(createWindow(windowClass, WS_POPUP | WS_VISIBLE)),
        second(createWindow(windowClass, WS_POPUP | WS_VISIBLE)) {
    // createWindow puts both windows at x 10 to 310; this moves the second to x 400 to 700, so the
    // two do not overlap.
    MoveWindow(second, 400, 20, 300, 200, TRUE);
    // Wine's X11 driver reports the focus changes of new windows a little later, and they
    // may deactivate what the test activated: let them arrive first.
    if (kxtest::runningUnderWine()) {
      const double settled = kxtest::nowMs() + 500;
      // The condition turns true only after the 500 ms deadline, so the queue is serviced for that
      // whole time.
      user32test::pumpUntil([&] { return kxtest::nowMs() > settled; });
    }
    // The second window was created last and shown, so it is the active one at this point; the
    // tests expect the first to start out active and focused.
    SetActiveWindow(first);
    drainQueue();
    // The queue is drained before the clear, so the messages from the setup activation are
    // dispatched now and do not reach a test's log.
    messageLog().clear();
  }
  ~TwoWindows() {
    DestroyWindow(second);
    DestroyWindow(first);
  }
  HWND first;
  HWND second;
};

// The filter passed to sequence(): any other messages logged during a change are dropped, so only
// the order of these three is compared.
const std::vector<UINT> kFocusMessages{WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS};

// The active window once another one has taken over from a hidden or destroyed one. Wine
// hands that activation to its X11 driver, and the window becomes active only when the
// driver's focus event comes back; Windows activates it at once.
HWND activeAfterHandOver(HWND leaving) {
  if (kxtest::runningUnderWine()) {
    // The lambda is true only once some third window holds activation, so a null or not yet
    // updated active window keeps the loop pumping.
    user32test::pumpUntil([&] { return GetActiveWindow() != leaving && GetActiveWindow() != nullptr; });
  }
  return GetActiveWindow();
}

} // namespace

TEST(User32Focus, ActivatingAnotherWindowMovesActivationThenFocus) {
  ScopedClass windowClass(recordingProc);
  TwoWindows windows(windowClass);
  ASSERT_EQ(GetActiveWindow(), windows.first);
  ASSERT_EQ(GetFocus(), windows.first);
  // SetActiveWindow returns the window that was active before the call.
  EXPECT_EQ(SetActiveWindow(windows.second), windows.first);
  EXPECT_EQ(GetActiveWindow(), windows.second);
  EXPECT_EQ(GetFocus(), windows.second);
  EXPECT_EQ(GetForegroundWindow(), windows.second);
  // The old window is deactivated before the new one is activated, and focus is killed on the old
  // window before it is set on the new one.
  EXPECT_EQ(messageLog().sequence(kFocusMessages), (Pairs{{windows.first, WM_ACTIVATE},
                                                          {windows.second, WM_ACTIVATE},
                                                          {windows.first, WM_KILLFOCUS},
                                                          {windows.second, WM_SETFOCUS}}));
  const auto deactivated = messageLog().of(windows.first, WM_ACTIVATE);
  EXPECT_EQ(LOWORD(deactivated[0].wParam), WA_INACTIVE);
  // For WA_INACTIVE, lParam names the window being activated; for WA_ACTIVE below, it names the
  // window that was deactivated.
  EXPECT_EQ(deactivated[0].lParam, reinterpret_cast<LPARAM>(windows.second));
  const auto activated = messageLog().of(windows.second, WM_ACTIVATE);
  EXPECT_EQ(LOWORD(activated[0].wParam), WA_ACTIVE);
  EXPECT_EQ(activated[0].lParam, reinterpret_cast<LPARAM>(windows.first));
  const auto focused = messageLog().of(windows.second, WM_SETFOCUS);
  // WM_SETFOCUS carries the window that lost the focus.
  EXPECT_EQ(focused[0].wParam, reinterpret_cast<WPARAM>(windows.first));
}

TEST(User32Focus, HidingOrDestroyingTheActiveWindowActivatesAnother) {
  ScopedClass windowClass(recordingProc);
  TwoWindows windows(windowClass);
  SetActiveWindow(windows.second);
  // The first window is the only other shown window of the test, so hiding the second has to hand
  // activation to it.
  ShowWindow(windows.second, SW_HIDE);
  EXPECT_EQ(activeAfterHandOver(windows.second), windows.first);
  ShowWindow(windows.second, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), windows.second);
  HWND third = createWindow(windowClass, WS_POPUP | WS_VISIBLE);
  // Creating a window with WS_VISIBLE activates it.
  EXPECT_EQ(GetActiveWindow(), third);
  DestroyWindow(third);
  // Any remaining window may take over after a destroy, so the test asserts only that activation
  // moved off the destroyed window and was not dropped.
  const HWND next = activeAfterHandOver(third);
  EXPECT_NE(next, third);
  EXPECT_NE(next, nullptr);
}

TEST(User32Focus, SetFocusReportsThePreviousFocusAndNullRemovesIt) {
  ScopedClass windowClass(recordingProc);
  TwoWindows windows(windowClass);
  HWND child = CreateWindowExA(0, windowClass.name(), "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, windows.first,
                               nullptr, nullptr, nullptr);
  // The fixture left the focus on the first window, so SetFocus returns it.
  EXPECT_EQ(SetFocus(child), windows.first);
  EXPECT_EQ(GetFocus(), child);
  EXPECT_EQ(GetActiveWindow(), windows.first) << "the child's top-level window stays active";
  EXPECT_EQ(SetFocus(nullptr), child);
  EXPECT_EQ(GetFocus(), nullptr);
  const auto killed = messageLog().of(child, WM_KILLFOCUS);
  ASSERT_EQ(killed.size(), 1u);
  // wParam is 0 because SetFocus(nullptr) gives the focus to no window.
  EXPECT_EQ(killed[0].wParam, 0u);
  // Focusing a window of an inactive top-level window activates it.
  SetFocus(windows.second);
  EXPECT_EQ(GetActiveWindow(), windows.second);
  EXPECT_EQ(GetFocus(), windows.second);
}

TEST(User32Focus, CaptureChangesAreAnnouncedToTheWindowLosingIt) {
  ScopedClass windowClass(recordingProc);
  TwoWindows windows(windowClass);
  // No window held the capture before, so the previous holder is null.
  EXPECT_EQ(SetCapture(windows.first), nullptr);
  EXPECT_EQ(GetCapture(), windows.first);
  EXPECT_EQ(SetCapture(windows.second), windows.first);
  EXPECT_EQ(GetCapture(), windows.second);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  // Each window is told when it loses the capture. Its lParam names the new holder, which is 0 on
  // ReleaseCapture.
  EXPECT_EQ(messageLog().sequence({WM_CAPTURECHANGED}),
            (Pairs{{windows.first, WM_CAPTURECHANGED}, {windows.second, WM_CAPTURECHANGED}}));
  EXPECT_EQ(messageLog().of(windows.first, WM_CAPTURECHANGED)[0].lParam,
            reinterpret_cast<LPARAM>(windows.second));
  EXPECT_EQ(messageLog().of(windows.second, WM_CAPTURECHANGED)[0].lParam, 0);
}

TEST(User32Focus, DisablingAWindowTakesItsFocusAndCapture) {
  ScopedClass windowClass(recordingProc);
  TwoWindows windows(windowClass);
  SetCapture(windows.first);
  ASSERT_EQ(GetFocus(), windows.first);
  // EnableWindow returns FALSE here because the window was not disabled before the call.
  EXPECT_FALSE(EnableWindow(windows.first, FALSE));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  // The default processing of WM_CANCELMODE releases the capture.
  EXPECT_EQ(messageLog().sequence({WM_CANCELMODE, WM_KILLFOCUS, WM_CAPTURECHANGED, WM_ENABLE}),
            (Pairs{{windows.first, WM_CANCELMODE},
                   {windows.first, WM_CAPTURECHANGED},
                   {windows.first, WM_KILLFOCUS},
                   {windows.first, WM_ENABLE}}));
  // Returns TRUE because the window was disabled. The window is enabled again before the fixture
  // destroys it.
  EXPECT_TRUE(EnableWindow(windows.first, TRUE));
}
