/*
 * Tests the input emulation. kxemu::click, moveMouse, pressKey, releaseKey, tapKey and typeText
 * feed an emulated mouse and keyboard, and each test then drains the queue and reads what
 * recordingProc logged into messageLog. The checks cover where input goes (hit testing, z-order,
 * disability, capture, focus, activation) and the exact wParam and lParam Windows would send.
 * Tests follow one order: create windows, drain, clear the log, inject, drain, check. The EmuInput
 * fixture clears the log before each test and afterwards undoes held keys and hover.
 */
#include <winapi/include/emu/input_control.h>

#include "../user32_test_support.h"

#include <gtest/gtest.h>

#include <string>

using user32test::createWindow;
using user32test::drainQueue;
using user32test::messageLog;
using user32test::recordingProc;
using user32test::ScopedClass;
using user32test::WindowThread;

namespace {

using Pairs = std::vector<std::pair<HWND, UINT>>;

// These are the button messages passed to sequence() in the double-click test, so moves and cursor
// queries in the log are left out.
const std::vector<UINT> kMouseButtons{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,
                                      WM_LBUTTONDBLCLK};

// A shown pop-up window at (x, y), 200 x 150, with its first messages handled.
HWND placedWindow(const ScopedClass& windowClass, int x, int y, HWND owner = nullptr) {
  // The queue is drained here so creation and move messages are handled before a test clears the
  // log.
  HWND hwnd = createWindow(windowClass, WS_POPUP | WS_VISIBLE, owner);
  MoveWindow(hwnd, x, y, 200, 150, TRUE);
  drainQueue();
  return hwnd;
}

// Leaves no button or key down and the mouse over the bare desktop.
class EmuInput : public testing::Test {
protected:
  void SetUp() override { messageLog().clear(); }
  void TearDown() override {
    // A negative GetAsyncKeyState means the key is still down. These are the keys tests in this
    // file hold.
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, static_cast<int>('A')}) {
      if (GetAsyncKeyState(key) < 0) {
        kxemu::releaseKey(static_cast<BYTE>(key));
      }
    }
    // This is the bottom-right pixel of the 1280 x 1024 display, away from any window placed here.
    kxemu::moveMouse(POINT{1279, 1023});
    drainQueue();
  }
};

// The words are read through SHORT so coordinates left of or above the client area come out
// negative. For example, 0xFFF6 gives -10.
POINT clientPoint(const user32test::Seen& seen) {
  return POINT{static_cast<SHORT>(LOWORD(seen.lParam)), static_cast<SHORT>(HIWORD(seen.lParam))};
}

} // namespace

TEST_F(EmuInput, ClickReachesTheWindowUnderThePointInClientCoordinates) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = placedWindow(windowClass, 100, 100);
  // The pop-up's client area starts at its window position, 100,100. So client 15,25 puts the
  // cursor at screen 115,125.
  kxemu::click(hwnd, POINT{15, 25});
  drainQueue();
  const auto downs = messageLog().of(hwnd, WM_LBUTTONDOWN);
  const auto ups = messageLog().of(hwnd, WM_LBUTTONUP);
  ASSERT_EQ(downs.size(), 1u);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(clientPoint(downs[0]).x, 15);
  EXPECT_EQ(clientPoint(downs[0]).y, 25);
  // wParam holds the buttons down when the message was made. The press includes the left button
  // and the release has none.
  EXPECT_EQ(downs[0].wParam, MK_LBUTTON);
  EXPECT_EQ(ups[0].wParam, 0u);
  EXPECT_TRUE(messageLog().saw(hwnd, WM_MOUSEMOVE));
  POINT mouse{};
  GetCursorPos(&mouse);
  EXPECT_EQ(mouse.x, 115);
  EXPECT_EQ(mouse.y, 125);
  DestroyWindow(hwnd);
}

TEST_F(EmuInput, ModifierKeysAndOtherButtonsShowInTheMouseFlags) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = placedWindow(windowClass, 100, 100);
  kxemu::pressKey(VK_SHIFT);
  kxemu::pressKey(VK_CONTROL);
  kxemu::click(hwnd, POINT{5, 5}, kxemu::MouseButton::Right);
  kxemu::releaseKey(VK_CONTROL);
  kxemu::releaseKey(VK_SHIFT);
  drainQueue();
  const auto downs = messageLog().of(hwnd, WM_RBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  // Shift and Control held during the click add their flags to the right button's.
  EXPECT_EQ(downs[0].wParam, MK_RBUTTON | MK_SHIFT | MK_CONTROL);
  DestroyWindow(hwnd);
}

TEST_F(EmuInput, TheTopmostWindowTakesTheClickAndOwnedWindowsStayAboveTheirOwners) {
  ScopedClass windowClass(recordingProc);
  HWND owner = placedWindow(windowClass, 100, 100);
  HWND other = placedWindow(windowClass, 150, 150);
  // The first window covers 100..300 and the second 150..350, so 160,160 lies in both. The later,
  // upper one gets the click.
  const POINT overlap{160, 160};
  kxemu::click(overlap);
  drainQueue();
  EXPECT_EQ(messageLog().sequence({WM_LBUTTONDOWN}), (Pairs{{other, WM_LBUTTONDOWN}}));
  HWND owned = placedWindow(windowClass, 150, 150, owner);
  // Activating the owner raises it and brings its owned window up with it, above the other window.
  SetActiveWindow(owner);
  drainQueue();
  messageLog().clear();
  kxemu::click(overlap);
  drainQueue();
  EXPECT_EQ(messageLog().sequence({WM_LBUTTONDOWN}), (Pairs{{owned, WM_LBUTTONDOWN}}));
  // 110,110 lies inside the owner only.
  EXPECT_EQ(WindowFromPoint(POINT{110, 110}), owner);
  DestroyWindow(owner);
  DestroyWindow(other);
}

TEST_F(EmuInput, ADisabledWindowGetsNoMouseInputAndDoesNotPassItOn) {
  ScopedClass windowClass(recordingProc);
  HWND below = placedWindow(windowClass, 100, 100);
  HWND above = placedWindow(windowClass, 100, 100);
  // The disabled window lies exactly over the one below. The click must reach neither of them, not
  // even as a move or a cursor query.
  EnableWindow(above, FALSE);
  drainQueue();
  messageLog().clear();
  kxemu::click(POINT{150, 150});
  drainQueue();
  EXPECT_TRUE(messageLog().sequence({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_SETCURSOR}).empty());
  DestroyWindow(above);
  DestroyWindow(below);
}

TEST_F(EmuInput, TheCaptureWindowGetsTheMouseEverywhereInSignedClientCoordinates) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = placedWindow(windowClass, 300, 300);
  HWND other = placedWindow(windowClass, 100, 100);
  // The mouse goes to hwnd at 300,300 even over the other window. Screen 120,110 becomes client
  // -180,-190.
  SetCapture(hwnd);
  drainQueue();
  messageLog().clear();
  kxemu::moveMouse(POINT{120, 110});
  drainQueue();
  const auto moves = messageLog().of(hwnd, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  POINT client{120, 110};
  ScreenToClient(hwnd, &client);
  EXPECT_LT(client.x, 0);
  EXPECT_EQ(clientPoint(moves[0]).x, client.x);
  EXPECT_EQ(clientPoint(moves[0]).y, client.y);
  EXPECT_FALSE(messageLog().saw(other, WM_MOUSEMOVE));
  EXPECT_FALSE(messageLog().saw(hwnd, WM_SETCURSOR)) << "no cursor choice while captured";
  ReleaseCapture();
  drainQueue();
  EXPECT_TRUE(messageLog().saw(other, WM_MOUSEMOVE)) << "the mouse is looked at again after the capture";
  DestroyWindow(other);
  DestroyWindow(hwnd);
}

TEST_F(EmuInput, AClickOnAnInactiveWindowActivatesItBeforeThePress) {
  ScopedClass windowClass(recordingProc);
  HWND first = placedWindow(windowClass, 100, 100);
  HWND second = placedWindow(windowClass, 400, 100);
  SetActiveWindow(first);
  drainQueue();
  messageLog().clear();
  kxemu::click(second, POINT{10, 10});
  drainQueue();
  // In order: the hover's cursor query, the activation question, first deactivated, second
  // activated, the press's cursor query, the press, and a final cursor query after it.
  EXPECT_EQ(messageLog().sequence({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN}),
            (Pairs{{second, WM_SETCURSOR},
                   {second, WM_MOUSEACTIVATE},
                   {first, WM_ACTIVATE},
                   {second, WM_ACTIVATE},
                   {second, WM_SETCURSOR},
                   {second, WM_LBUTTONDOWN},
                   {second, WM_SETCURSOR}}));
  // The activation names a click as its cause.
  EXPECT_EQ(LOWORD(messageLog().of(second, WM_ACTIVATE)[0].wParam), WA_CLICKACTIVE);
  const auto cursorAsks = messageLog().of(second, WM_SETCURSOR);
  // The second cursor query carries the window's own handle and the hit area together with the
  // message that caused it.
  EXPECT_EQ(cursorAsks[1].wParam, reinterpret_cast<WPARAM>(second));
  EXPECT_EQ(cursorAsks[1].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(GetActiveWindow(), second);
  DestroyWindow(first);
  DestroyWindow(second);
}

namespace {

LRESULT CALLBACK waitCursorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The handler picks the wait cursor for the client area. It returns TRUE so no default handling
  // replaces it.
  if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    return TRUE;
  }
  return recordingProc(hwnd, message, wParam, lParam);
}

} // namespace

TEST_F(EmuInput, TheWindowChoosesTheCursorOnMouseMovesAndTheFrameShowsTheArrow) {
  ScopedClass windowClass(waitCursorProc);
  HWND hwnd = placedWindow(windowClass, 100, 100);
  SetCursor(nullptr);
  kxemu::moveMouse(hwnd, POINT{20, 20});
  drainQueue();
  // cursorId gives the system resource number: 32514 for IDC_WAIT and 32644 for IDC_SIZEWE.
  EXPECT_EQ(kxemu::cursorId(kxemu::inputState().cursor), 32514);
  // SetCursor returns the cursor it replaces, which is the wait cursor the window chose.
  EXPECT_EQ(kxemu::cursorId(SetCursor(LoadCursorA(nullptr, IDC_SIZEWE))), 32514);
  EXPECT_EQ(kxemu::cursorId(GetCursor()), 32644);
  // 1 is not a system cursor id, so nothing loads.
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  DestroyWindow(hwnd);
}

TEST_F(EmuInput, KeysReachTheFocusWindowWithWindowsParameters) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = placedWindow(windowClass, 100, 100);
  SetFocus(hwnd);
  drainQueue();
  kxemu::tapKey(VK_LEFT);
  kxemu::pressKey('A');
  EXPECT_LT(GetAsyncKeyState('A'), 0) << "the physical state changes at once";
  EXPECT_GE(GetKeyState('A'), 0) << "the thread's state changes as it takes the message";
  kxemu::pressKey('A');
  kxemu::releaseKey('A');
  MSG msg;
  std::vector<std::pair<UINT, DWORD>> keys;
  while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    EXPECT_EQ(msg.hwnd, hwnd);
    keys.emplace_back(msg.message, static_cast<DWORD>(msg.lParam));
    if (msg.message == WM_KEYDOWN && msg.wParam == 'A') {
      EXPECT_LT(GetKeyState('A'), 0);
    }
  }
  // lParam holds repeat count 1 in bits 0-15 and the scan code in bits 16-23: 0x4B for Left, 0x1E
  // for A. Bit 24 marks Left as an extended key, bit 30 a key already down, and bit 31 a release.
  // So the second press of A is 0x401E0001 and its release is 0xC01E0001.
  EXPECT_EQ(keys, (std::vector<std::pair<UINT, DWORD>>{{WM_KEYDOWN, 0x014B0001u},
                                                       {WM_KEYUP, 0xC14B0001u},
                                                       {WM_KEYDOWN, 0x001E0001u},
                                                       {WM_KEYDOWN, 0x401E0001u},
                                                       {WM_KEYUP, 0xC01E0001u}}));
  DestroyWindow(hwnd);
}

TEST_F(EmuInput, AltChordsAreSystemKeysAndAltF4ClosesTheWindow) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = placedWindow(windowClass, 100, 100);
  SetFocus(hwnd);
  drainQueue();
  kxemu::pressKey(VK_MENU);
  kxemu::tapKey(VK_F4);
  kxemu::releaseKey(VK_MENU);
  drainQueue();
  const auto sysDowns = messageLog().of(hwnd, WM_SYSKEYDOWN);
  ASSERT_EQ(sysDowns.size(), 2u);
  EXPECT_EQ(sysDowns[0].wParam, static_cast<WPARAM>(VK_MENU));
  EXPECT_EQ(sysDowns[1].wParam, static_cast<WPARAM>(VK_F4));
  // Bit 29 is set while Alt is held.
  EXPECT_NE(sysDowns[1].lParam & (1 << 29), 0) << "alt held";
  // The close command is posted, so it comes before the key releases still queued.
  EXPECT_EQ(messageLog().sequence({WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCOMMAND, WM_CLOSE}),
            (Pairs{{hwnd, WM_SYSKEYDOWN}, {hwnd, WM_SYSKEYDOWN}, {hwnd, WM_SYSCOMMAND}, {hwnd, WM_CLOSE}}));
  // The window is destroyed by the time the drained WM_CLOSE has been handled.
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(EmuInput, WithoutAFocusKeysGoToTheActiveWindowAsSystemKeys) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = placedWindow(windowClass, 100, 100);
  SetActiveWindow(hwnd);
  // The window is active but nothing has the focus, so keys go to the active window as system
  // keys.
  SetFocus(nullptr);
  drainQueue();
  kxemu::tapKey('B');
  drainQueue();
  EXPECT_EQ(messageLog().sequence({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}),
            (Pairs{{hwnd, WM_SYSKEYDOWN}, {hwnd, WM_SYSKEYUP}}));
  // Bit 29 is clear because Alt is not held.
  EXPECT_EQ(messageLog().of(hwnd, WM_SYSKEYDOWN)[0].lParam & (1 << 29), 0) << "no alt";
  DestroyWindow(hwnd);
}

TEST_F(EmuInput, TypedTextArrivesAsCharactersThroughTranslateMessage) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = placedWindow(windowClass, 100, 100);
  SetFocus(hwnd);
  drainQueue();
  // Shift is pressed for H and '!' and let go after each, as the final GetKeyState check shows.
  ASSERT_TRUE(kxemu::typeText("Hi, 7!\t"));
  // The failed call must send none of its characters, not even "caf", since the typed text below
  // is exactly the first string.
  EXPECT_FALSE(kxemu::typeText("caf\xc3\xa9")) << "no key types it";
  drainQueue();
  std::string typed;
  for (const auto& seen : messageLog().all()) {
    if (seen.message == WM_CHAR) {
      typed += static_cast<char>(seen.wParam);
    }
  }
  EXPECT_EQ(typed, "Hi, 7!\t");
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  DestroyWindow(hwnd);
}

TEST_F(EmuInput, InputForAnotherThreadsWindowIsHandledOnThatThread) {
  ScopedClass windowClass(recordingProc);
  WindowThread other(windowClass);
  ShowWindow(other.hwnd(), SW_SHOW);
  ASSERT_TRUE(kxemu::waitForInputIdle(other.threadId(), 10000));
  messageLog().clear();
  kxemu::click(other.hwnd(), POINT{30, 40});
  // Waiting for that thread to go idle makes sure it has taken both the press and the release
  // before the log is read.
  ASSERT_TRUE(kxemu::waitForInputIdle(other.threadId(), 10000));
  const auto downs = messageLog().of(other.hwnd(), WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  // The log shows the press was handled on the window's own thread.
  EXPECT_EQ(downs[0].threadId, other.threadId());
  EXPECT_EQ(clientPoint(downs[0]).x, 30);
  EXPECT_TRUE(messageLog().saw(other.hwnd(), WM_LBUTTONUP)) << "taken before the thread was idle";
  EXPECT_EQ(kxemu::inputState().active, other.hwnd());
}

namespace {

// A class of its own with the given style.
class StyledClass {
public:
  // The name includes the style, so each loop pass registers a class of its own. For example,
  // CS_DBLCLKS (8) gives "KxDoubleClickTest8".
  explicit StyledClass(UINT style) : name_("KxDoubleClickTest" + std::to_string(style)) {
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = name_.c_str();
    RegisterClassA(&wc);
  }
  // In the loop the window is destroyed before this destructor runs, so the class has no windows
  // left when it is unregistered.
  ~StyledClass() { UnregisterClassA(name_.c_str(), nullptr); }
  HWND create() const {
    HWND hwnd = CreateWindowExA(0, name_.c_str(), "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                                nullptr, nullptr, nullptr);
    drainQueue();
    return hwnd;
  }

private:
  std::string name_;
};

} // namespace

TEST_F(EmuInput, DoubleClicksOnlyForClassesThatAskForThem) {
  for (UINT style : {0u, CS_DBLCLKS}) {
    StyledClass windowClass(style);
    HWND hwnd = windowClass.create();
    messageLog().clear();
    kxemu::click(hwnd, POINT{10, 10});
    kxemu::click(hwnd, POINT{10, 10});
    drainQueue();
    // Two clicks at one point in a row make the second press a double click, but only when the
    // class asks for double clicks.
    const UINT second = style == CS_DBLCLKS ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    EXPECT_EQ(messageLog().sequence(kMouseButtons),
              (Pairs{{hwnd, WM_LBUTTONDOWN}, {hwnd, WM_LBUTTONUP}, {hwnd, second}, {hwnd, WM_LBUTTONUP}}))
        << "class style " << style;
    DestroyWindow(hwnd);
  }
}
