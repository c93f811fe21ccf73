// The setup program's command line: which program it becomes, for which edition.
#include <setup/command_line.h>

#include <gtest/gtest.h>

namespace {

using setup::ProgramMode;

struct LineCase {
  const char* arguments;
  ProgramMode mode;
  const char* key;
  const char* name;
};

class CommandLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLines, SelectTheProgram) {
  const LineCase& c = GetParam();
  const setup::CommandLine line = setup::parseCommandLine(c.arguments);
  EXPECT_EQ(line.mode, c.mode) << c.arguments;
  EXPECT_EQ(line.editionKey, c.key) << c.arguments;
  EXPECT_EQ(line.entryName, c.name) << c.arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Setup, CommandLines,
    ::testing::Values(
        LineCase{"/u /iUNIVERSAL /rX", ProgramMode::Uninstall, "UNIVERSAL", "X"},
        // Spaces go before the split, and the switch letters ignore case.
        LineCase{"/U /I UNIVERSAL /R X", ProgramMode::Uninstall, "UNIVERSAL", "X"},
        LineCase{"/u /iCORVANTA /rferrowaveCORVANTA", ProgramMode::Uninstall, "CORVANTA",
                 "ferrowaveCORVANTA"},
        LineCase{"/uninstall/iCORVANTA/rentry", ProgramMode::Uninstall, "CORVANTA", "entry"},
        // Two tokens, an empty key or name, a fourth token: the program ends without a window.
        LineCase{"/u/iUNIVERSAL", ProgramMode::Quit, "UNIVERSAL", ""},
        LineCase{"/u /i /rX", ProgramMode::Quit, "", "X"}, LineCase{"/u /iA /r", ProgramMode::Quit, "A", ""},
        LineCase{"/u /iA /rB /x", ProgramMode::Quit, "A", "B"}, LineCase{"/u", ProgramMode::Quit, "", ""},
        // Empty tokens are skipped.
        LineCase{"//u///iA//rB/", ProgramMode::Uninstall, "A", "B"},
        // Without the u switch: the setup dialog, whatever else is there.
        LineCase{"", ProgramMode::Setup, "", ""}, LineCase{"   ", ProgramMode::Setup, "", ""},
        LineCase{"/iCORVANTA", ProgramMode::Setup, "CORVANTA", ""},
        LineCase{"hello world", ProgramMode::Setup, "", ""}, LineCase{"/x/y/z", ProgramMode::Setup, "", ""},
        // The last i and r tokens win.
        LineCase{"/iA/iB/rC", ProgramMode::Setup, "B", "C"}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return "line" + std::to_string(param.index); });

TEST(CommandLine, AtMostTenTokens) {
  EXPECT_EQ(setup::parseCommandLine("/a/b/c/d/e/f/g/h/j/k").mode, ProgramMode::Setup);
  // An eleventh token refuses the whole line, so a switch past the limit is never missed.
  EXPECT_EQ(setup::parseCommandLine("/a/b/c/d/e/f/g/h/j/k/l").mode, ProgramMode::Quit);
  EXPECT_EQ(setup::parseCommandLine("/a/b/c/d/e/f/g/h/j/k/u").mode, ProgramMode::Quit);
  EXPECT_EQ(setup::parseCommandLine("/a/b/c/d/e/f/g/h/j/k/l").tokenCount, 11);
}

TEST(CommandLine, LongLinesAreReadWhole) {
  const std::string key(100000, 'K');
  const setup::CommandLine line = setup::parseCommandLine("/u /i" + key + " /r" + key);
  EXPECT_EQ(line.mode, ProgramMode::Uninstall);
  EXPECT_EQ(line.editionKey, key);
  EXPECT_EQ(line.entryName, key);
}

TEST(CommandLine, ArgumentsFollowTheProgramName) {
  EXPECT_EQ(setup::argumentsOf("setup.exe /u /iA /rB"), "/u /iA /rB");
  EXPECT_EQ(setup::argumentsOf("\"C:\\Program Files\\x\\setup.exe\" /u /iA"), "/u /iA");
  EXPECT_EQ(setup::argumentsOf("  C:\\WINDOWS\\ferrowave\\setup.exe   /u"), "/u");
  EXPECT_EQ(setup::argumentsOf("setup.exe"), "");
  EXPECT_EQ(setup::argumentsOf("\"unterminated /u"), "");
}

} // namespace
