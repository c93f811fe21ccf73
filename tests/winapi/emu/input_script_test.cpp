/*
 * Tests the input script. parseInputScript turns text into InputSteps or an error naming the line,
 * and runInputScript and runInputScriptFile play the steps against a window on another thread.
 * That window's recordingProc writes into the shared messageLog, which each run test clears after
 * setting the window up, so only the script's messages are checked. Comment and blank lines make
 * no step but still count towards line numbers.
 */
#include <winapi/include/emu/input_script.h>

#include "../user32_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using user32test::messageLog;
using user32test::recordingProc;
using user32test::ScopedClass;
using user32test::WindowThread;

namespace {

using Kind = kxemu::InputStep::Kind;

TEST(EmuInputScript, ReadsEveryStep) {
  // The script covers leading spaces and a CR line end, a hex number, decimal and named keys in
  // both cases, and both snapshot forms. It has 14 lines, of which 12 are steps.
  const std::string script = "# a comment\n"
                             "\n"
                             "move 1 2\n"
                             "click 10 -20\n"
                             "click 3 4 right\n"
                             "  drag 1 2 0x10 4\r\n"
                             "key ALT+F4\n"
                             "key 27\n"
                             "key shift+tab\n"
                             "type Hello, world!\n"
                             "wait 250\n"
                             "snapshot out.png\n"
                             "snapshot out.png screen\n"
                             "close\n";
  std::vector<kxemu::InputStep> steps;
  kxemu::InputScriptError error;
  ASSERT_TRUE(kxemu::parseInputScript(script, steps, error)) << error.message;
  ASSERT_EQ(steps.size(), 12u);
  EXPECT_EQ(steps[0].kind, Kind::Move);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[1].numbers, (std::vector<LONG>{10, -20}));
  EXPECT_EQ(steps[1].button, kxemu::MouseButton::Left);
  EXPECT_EQ(steps[2].button, kxemu::MouseButton::Right);
  EXPECT_EQ(steps[3].kind, Kind::Drag);
  // "0x10" is read as hex, giving 16.
  EXPECT_EQ(steps[3].numbers, (std::vector<LONG>{1, 2, 16, 4}));
  EXPECT_EQ(steps[4].keys, (std::vector<BYTE>{VK_MENU, VK_F4}));
  // "key 27" is read as a virtual-key code in decimal, which is VK_ESCAPE.
  EXPECT_EQ(steps[5].keys, (std::vector<BYTE>{VK_ESCAPE}));
  EXPECT_EQ(steps[6].keys, (std::vector<BYTE>{VK_SHIFT, VK_TAB}));
  EXPECT_EQ(steps[7].kind, Kind::Type);
  EXPECT_EQ(steps[7].text, "Hello, world!");
  EXPECT_EQ(steps[8].numbers, (std::vector<LONG>{250}));
  EXPECT_EQ(steps[9].text, "out.png");
  // A snapshot with no area takes the frame.
  EXPECT_EQ(steps[9].area, kxemu::InputStep::Area::Frame);
  EXPECT_EQ(steps[10].area, kxemu::InputStep::Area::Screen);
  EXPECT_EQ(steps[11].kind, Kind::Close);
  EXPECT_EQ(steps[11].line, 14);
}

// Each bad case has a test-name part, a script line, and text the error message must contain.
struct BadLine {
  const char* name;
  const char* line;
  const char* says;
};

// The last case fails at the first byte outside ASCII, 195, since no key types it.
const BadLine kBadLines[] = {
    {"UnknownStep", "press 1 2", "unknown step \"press\""},
    {"TooFewCoordinates", "click 1", "\"click\" takes 2 to 3 arguments, not 1"},
    {"TooManyArguments", "close now", "\"close\" takes 0 arguments, not 1"},
    {"NotANumber", "move 1 two", "\"two\" is not a coordinate"},
    {"CoordinateOutOfRange", "move 1 40000", "\"40000\" is not a coordinate"},
    {"UnknownButton", "click 1 2 thumb", "unknown button \"thumb\""},
    {"UnknownKey", "key ALT+F99", "unknown key \"F99\""},
    {"EmptyChordPart", "key ALT+", "unknown key \"\""},
    {"NegativeWait", "wait -5", "is not a time in milliseconds"},
    {"UnknownArea", "snapshot a.png window", "unknown snapshot area \"window\""},
    {"NothingToType", "type", "nothing to type"},
    {"UntypeableCharacter", "type caf\xc3\xa9", "cannot type the character code 195"},
};

class EmuInputScriptErrors : public testing::TestWithParam<BadLine> {};

TEST_P(EmuInputScriptErrors, NameTheLineAndWhatIsWrong) {
  const BadLine& bad = GetParam();
  const std::string script = std::string("move 1 1\n# fine so far\n") + bad.line + "\nclose\n";
  std::vector<kxemu::InputStep> steps;
  kxemu::InputScriptError error;
  EXPECT_FALSE(kxemu::parseInputScript(script, steps, error));
  EXPECT_EQ(error.line, 3);
  EXPECT_NE(error.message.find(bad.says), std::string::npos) << error.message;
  EXPECT_TRUE(steps.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EmuInputScriptErrors, testing::ValuesIn(kBadLines), user32test::CaseName{});

TEST(EmuInputScript, RunsAgainstAWindowOfAnotherThread) {
  ScopedClass windowClass(recordingProc);
  WindowThread other(windowClass);
  ShowWindow(other.hwnd(), SW_SHOW);
  SetFocus(other.hwnd());
  messageLog().clear();
  const std::string script = "click 30 40\n"
                             "key RETURN\n"
                             "type ok\n"
                             "drag 10 10 50 20\n"
                             "close\n";
  const auto result = kxemu::runInputScript(script, other.hwnd(), {});
  ASSERT_TRUE(result.ok) << result.error.line << ": " << result.error.message;
  EXPECT_EQ(result.stepsRun, 5);
  // One press comes from the click and one from the drag.
  EXPECT_EQ(messageLog().of(other.hwnd(), WM_LBUTTONDOWN).size(), 2u);
  const auto returns = messageLog().of(other.hwnd(), WM_KEYDOWN);
  ASSERT_FALSE(returns.empty());
  EXPECT_EQ(returns[0].wParam, static_cast<WPARAM>(VK_RETURN));
  std::string typed;
  for (const auto& seen : messageLog().all()) {
    if (seen.message == WM_CHAR && seen.hwnd == other.hwnd()) {
      typed += static_cast<char>(seen.wParam);
    }
  }
  // RETURN turns into '\r' through TranslateMessage, ahead of "ok".
  EXPECT_EQ(typed, "\rok");
  const auto moves = messageLog().of(other.hwnd(), WM_MOUSEMOVE);
  ASSERT_FALSE(moves.empty());
  // The drag ends with the mouse at its last point, 50,20, in client coordinates.
  EXPECT_EQ(moves.back().lParam, MAKELPARAM(50, 20));
  EXPECT_TRUE(messageLog().saw(other.hwnd(), WM_CLOSE));
}

TEST(EmuInputScript, ABadLineStopsTheScriptBeforeAnyStepRuns) {
  ScopedClass windowClass(recordingProc);
  WindowThread other(windowClass);
  ShowWindow(other.hwnd(), SW_SHOW);
  messageLog().clear();
  const auto result = kxemu::runInputScript("click 30 40\nclick 1\n", other.hwnd(), {});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.line, 2);
  EXPECT_EQ(result.stepsRun, 0);
  EXPECT_FALSE(messageLog().saw(other.hwnd(), WM_LBUTTONDOWN));
}

TEST(EmuInputScript, ReportsFilesItCannotReadOrWrite) {
  // The file cannot be read, so there is no line to name and the line is 0.
  const auto missing = kxemu::runInputScriptFile("/nonexistent/script.txt", nullptr, {});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error.line, 0);
  EXPECT_NE(missing.error.message.find("cannot read"), std::string::npos);

  ScopedClass windowClass(recordingProc);
  WindowThread other(windowClass);
  ShowWindow(other.hwnd(), SW_SHOW);
  const auto unwritable =
      kxemu::runInputScript("wait 1\nsnapshot /nonexistent/dir/a.png\n", other.hwnd(), {});
  EXPECT_FALSE(unwritable.ok);
  EXPECT_EQ(unwritable.error.line, 2);
  EXPECT_EQ(unwritable.stepsRun, 1);
}

} // namespace
