/*
 * Tests the characters TranslateMessage makes from key messages. Each case builds a key message
 * with a hand-made lParam and sets or clears Shift in the thread's keyboard state. It then checks
 * which character message, if any, lands in the queue, and that it carries the key's lParam
 * unchanged. Other tests check that key releases and non-key messages give no character, and that
 * GetKeyState reads back the bits SetKeyboardState stored.
 */
#include "user32_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using user32test::createWindow;
using user32test::drainQueue;
using user32test::recordingProc;
using user32test::ScopedClass;

namespace {

// Bit 29 of a key message's lParam is the context bit, set while Alt is held.
constexpr LPARAM kAltHeld = 1 << 29;

struct CharCase {
  const char* name;
  UINT message;
  BYTE key;
  BYTE scanCode;
  bool shift;
  // With expectMessage 0, the queue must stay empty and expectChar is not checked.
  UINT expectMessage; // 0: no character
  WPARAM expectChar;
};

// Shift changes letters and digits but not Tab. Under Alt, a letter or digit gives WM_SYSCHAR with
// the unshifted character, and navigation or function keys give no character at all.
const CharCase kCharCases[] = {
    {"Letter", WM_KEYDOWN, 'A', 0x1E, false, WM_CHAR, 'a'},
    {"ShiftedLetter", WM_KEYDOWN, 'A', 0x1E, true, WM_CHAR, 'A'},
    {"ShiftedDigit", WM_KEYDOWN, '1', 0x02, true, WM_CHAR, '!'},
    {"Tab", WM_KEYDOWN, VK_TAB, 0x0F, false, WM_CHAR, 9},
    {"ShiftTab", WM_KEYDOWN, VK_TAB, 0x0F, true, WM_CHAR, 9},
    {"Enter", WM_KEYDOWN, VK_RETURN, 0x1C, false, WM_CHAR, 13},
    {"Escape", WM_KEYDOWN, VK_ESCAPE, 0x01, false, WM_CHAR, 27},
    {"Backspace", WM_KEYDOWN, VK_BACK, 0x0E, false, WM_CHAR, 8},
    {"Space", WM_KEYDOWN, VK_SPACE, 0x39, false, WM_CHAR, ' '},
    {"ArrowMakesNoCharacter", WM_KEYDOWN, VK_LEFT, 0x4B, false, 0, 0},
    {"AltLetter", WM_SYSKEYDOWN, 'X', 0x2D, false, WM_SYSCHAR, 'x'},
    {"AltDigit", WM_SYSKEYDOWN, '4', 0x05, false, WM_SYSCHAR, '4'},
    {"AltF4MakesNoCharacter", WM_SYSKEYDOWN, VK_F4, 0x3E, false, 0, 0},
};

class User32TranslateMessage : public testing::TestWithParam<CharCase> {};

void setShift(bool down) {
  BYTE state[256] = {};
  // The current state is read first, so only the Shift bytes change; 0x80 in a byte marks the key
  // as down.
  GetKeyboardState(state);
  state[VK_SHIFT] = down ? 0x80 : 0;
  state[VK_LSHIFT] = down ? 0x80 : 0;
  SetKeyboardState(state);
}

} // namespace

TEST_P(User32TranslateMessage, MakesTheCharacterOfTheKeyWithTheKeysParameter) {
  const CharCase& c = GetParam();
  ScopedClass windowClass(recordingProc);
  HWND hwnd = createWindow(windowClass);
  drainQueue();
  setShift(c.shift);
  // The repeat count of 1 goes in the low word and the scan code in bits 16 to 23, plus the Alt
  // bit for system keys. For "Letter": 1 | 0x1E << 16 = 0x001E0001.
  const LPARAM param =
      1 | (static_cast<LPARAM>(c.scanCode) << 16) | (c.message == WM_SYSKEYDOWN ? kAltHeld : 0);
  const MSG key{hwnd, c.message, c.key, param, 0, {0, 0}};
  // TRUE is expected even for keys that produce no character.
  EXPECT_TRUE(TranslateMessage(&key));
  // Shift is cleared at once, before any assertion can end the test, so its state cannot carry
  // into later cases.
  setShift(false);
  MSG made{};
  // The WM_KEYFIRST to WM_KEYLAST range also covers WM_CHAR and WM_SYSCHAR.
  const bool any = PeekMessageA(&made, hwnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) != FALSE;
  if (c.expectMessage == 0) {
    EXPECT_FALSE(any) << "made message " << made.message;
  } else {
    ASSERT_TRUE(any);
    EXPECT_EQ(made.message, c.expectMessage);
    EXPECT_EQ(made.wParam, c.expectChar);
    EXPECT_EQ(made.lParam, param);
  }
  DestroyWindow(hwnd);
}

INSTANTIATE_TEST_SUITE_P(Cases, User32TranslateMessage, testing::ValuesIn(kCharCases),
                         user32test::CaseName{});

TEST(User32Keyboard, KeyReleasesAreTranslatedWithoutCharactersAndOtherMessagesAreNot) {
  ScopedClass windowClass(recordingProc);
  HWND hwnd = createWindow(windowClass);
  drainQueue();
  // Bits 30 and 31 mark a key that was down and is now released; the scan code and repeat count
  // are as in the parameterised cases.
  const MSG up{hwnd, WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u), 0, {0, 0}};
  EXPECT_TRUE(TranslateMessage(&up));
  const MSG other{hwnd, WM_USER, 'A', 0, 0, {0, 0}};
  // WM_USER is not a key message, so TranslateMessage returns FALSE.
  EXPECT_FALSE(TranslateMessage(&other));
  MSG made{};
  EXPECT_FALSE(PeekMessageA(&made, hwnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  DestroyWindow(hwnd);
}

TEST(User32Keyboard, KeyStateReadsTheDownAndToggleBits) {
  // The thread's keyboard state is saved here and restored at the end, so the keys set below do
  // not leak into later tests.
  BYTE saved[256] = {};
  ASSERT_TRUE(GetKeyboardState(saved));
  BYTE state[256] = {};
  state[VK_SHIFT] = 0x80;
  // 0x01 is the toggle bit alone; 0x81 is the toggle bit plus the down bit.
  state[VK_CAPITAL] = 0x01;
  state[VK_CONTROL] = 0x81;
  ASSERT_TRUE(SetKeyboardState(state));
  // GetKeyState returns a SHORT, so a set down bit makes it negative.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 1, 1);
  EXPECT_EQ(GetKeyState(VK_MENU), 0);
  BYTE back[256] = {};
  ASSERT_TRUE(GetKeyboardState(back));
  EXPECT_EQ(back[VK_SHIFT] & 0x80, 0x80);
  SetKeyboardState(saved);
}
