// corvanta-host's command line: the usage text, every argument it refuses, the driver list,
// and the drivers it cannot find or create.
#include "support/tool_system.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

using tooltest::ProgramRun;
using tooltest::ToolSystem;

namespace {

// The registry entry name and CLSID of the driver under test; the list output is matched against
// both.
constexpr const char* kDriver = "Corvanta ASIO driver";
constexpr const char* kClassId = "{5C3E8A21-7D4B-4F19-A6C2-3B8E9D0F1A64}";

// A whole-line match, so the name appearing only inside another line does not count.
bool hasLine(const ProgramRun& run, const std::string& line) {
  const std::vector<std::string> lines = run.outLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

using HostCommandLine = ToolSystem;

TEST_F(HostCommandLine, HelpPrintsTheUsageOnStdoutAndSucceeds) {
  // Both spellings must give the same exit code, usage text and empty stderr.
  for (const char* help : {"--help", "-h"}) {
    const ProgramRun run = host({help});
    EXPECT_EQ(run.exitCode, 0) << help;
    // rfind with position 0 finds the usage line only at the very start of stdout.
    EXPECT_EQ(run.out.rfind("Usage: corvanta-host [--root DIR] COMMAND [OPTIONS]\n", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
    for (const char* item : {"list [--json]",
                             "info [--json]",
                             "stream [--json]",
                             "panel [--json]",
                             "--driver NAME",
                             "--device PROFILE",
                             "--mode 1..6",
                             "--rate HZ",
                             "--buffer FRAMES",
                             "--inputs N, --outputs N",
                             "--seconds S",
                             "--switches N",
                             "--signal sine|FILE.wav",
                             "--record FILE.wav",
                             "--no-output-ready",
                             "--busy MS",
                             "--expect-loopback",
                             "--script FILE",
                             "--png PREFIX",
                             "--root DIR",
                             "--help"}) {
      // Each item must appear as an entry indented by two spaces and followed by a space, so a
      // mention in running text does not pass.
      EXPECT_NE(run.out.find("  " + std::string(item) + " "), std::string::npos) << "usage lacks " << item;
    }
  }
  // --help wins over a command and over what follows it.
  const ProgramRun withCommand = host({"stream", "--help", "--seconds", "1"});
  EXPECT_EQ(withCommand.exitCode, 0);
  // The same bytes as plain --help, so neither the command nor the options after --help change the
  // output.
  EXPECT_EQ(withCommand.out, host({"--help"}).out);
}

// Without a command, the usage text moves to stderr and the exit code is 1, with nothing on
// stdout.
TEST_F(HostCommandLine, WithoutACommandTheUsageGoesToStderrAndFails) {
  const ProgramRun run = host({});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, host({"--help"}).out);
}

// One refused command line, with the exact stderr expected for it.
struct BadArguments {
  std::vector<std::string> arguments;
  std::string message; // the whole of stderr
};

TEST_F(HostCommandLine, RefusesEveryBadArgumentWithItsReasonAndExit1) {
  // The cases cover unknown words, negative numbers, nan and inf, unit suffixes, fractions and
  // exponents where a whole number is wanted, and the bounds of --mode and --busy. 4294967552 is
  // 2^32+256, which 32 bits would read as 256; --switches allows up to 2^40, and twenty nines
  // exceed even 64 bits.
  const std::vector<BadArguments> cases = {
      {{"bogus"}, "corvanta-host: unexpected argument \"bogus\" (see --help)\n"},
      {{"list", "info"}, "corvanta-host: unexpected argument \"info\" (see --help)\n"},
      {{"stream", "--loud"}, "corvanta-host: unexpected argument \"--loud\" (see --help)\n"},
      {{"stream", "--rate", "abc"}, "corvanta-host: --rate wants a number, not \"abc\"\n"},
      {{"stream", "--rate", "-44100"}, "corvanta-host: --rate wants a number, not \"-44100\"\n"},
      {{"stream", "--rate", "nan"}, "corvanta-host: --rate wants a number, not \"nan\"\n"},
      {{"stream", "--seconds", "inf"}, "corvanta-host: --seconds wants a number, not \"inf\"\n"},
      {{"stream", "--seconds", "2s"}, "corvanta-host: --seconds wants a number, not \"2s\"\n"},
      {{"stream", "--buffer", "1e10"},
       "corvanta-host: --buffer wants a whole number from 0 to 2147483647, not \"1e10\"\n"},
      {{"stream", "--buffer", "4294967552"},
       "corvanta-host: --buffer wants a whole number from 0 to 2147483647, not \"4294967552\"\n"},
      {{"stream", "--buffer", "-256"},
       "corvanta-host: --buffer wants a whole number from 0 to 2147483647, not \"-256\"\n"},
      {{"stream", "--inputs", "1.5"},
       "corvanta-host: --inputs wants a whole number from 0 to 2147483647, not \"1.5\"\n"},
      {{"stream", "--outputs", ""},
       "corvanta-host: --outputs wants a whole number from 0 to 2147483647, not \"\"\n"},
      {{"stream", "--switches", "99999999999999999999"},
       "corvanta-host: --switches wants a whole number from 0 to 1099511627776, not "
       "\"99999999999999999999\"\n"},
      {{"info", "--mode", "0"}, "corvanta-host: --mode wants a whole number from 1 to 6, not \"0\"\n"},
      {{"info", "--mode", "7"}, "corvanta-host: --mode wants a whole number from 1 to 6, not \"7\"\n"},
      {{"stream", "--busy", "10001"},
       "corvanta-host: --busy wants a whole number from 0 to 10000, not \"10001\"\n"},
  };
  for (const BadArguments& c : cases) {
    const ProgramRun run = host(c.arguments);
    // back() names the case's last argument in a failure message.
    EXPECT_EQ(run.exitCode, 1) << c.arguments.back();
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(HostCommandLine, NamesAnOptionThatLacksItsValue) {
  for (const char* option : {"--driver", "--device", "--signal", "--record", "--rate", "--seconds", "--root",
                             "--buffer", "--inputs", "--outputs", "--switches", "--mode", "--busy"}) {
    const ProgramRun run = host({"stream", option});
    EXPECT_EQ(run.exitCode, 1) << option;
    EXPECT_EQ(run.err, "corvanta-host: " + std::string(option) + " wants a value (see --help)\n");
  }
}

#if defined(_WIN32)
TEST_F(HostCommandLine, TheRootOfTheEmulatedSystemIsIgnoredOnWindows) {
  // A --root on Windows only warns on stderr; the list command still succeeds and shows the
  // driver.
  const ProgramRun run = host({"--root", "C:\\nowhere", "list"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "corvanta-host: --root applies to the emulated system only; ignored\n");
  EXPECT_TRUE(hasLine(run, kDriver)) << run.out;
}
#else
TEST_F(HostCommandLine, WithoutRootTheSystemRootComesFromTheEnvironment) {
  // The directory holding file("x"), handed over only through KX_SYSTEM_ROOT.
  const std::string root = std::filesystem::path(file("x")).parent_path().string();
  const ProgramRun run = tooltest::runProgram(KX_CORVANTA_HOST, {"list"}, {{"KX_SYSTEM_ROOT", root}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(hasLine(run, kDriver)) << run.out;
  // --root wins over the environment: an empty system has no drivers.
  const std::string empty = file("empty-root");
  const ProgramRun rooted =
      tooltest::runProgram(KX_CORVANTA_HOST, {"--root", empty, "list"}, {{"KX_SYSTEM_ROOT", root}});
  // The exact text for an empty driver list, which shows that --root took the place of the
  // environment's root.
  EXPECT_EQ(rooted.out, "No ASIO drivers are registered (HKEY_LOCAL_MACHINE\\SOFTWARE\\ASIO is empty).\n");
}
#endif

TEST_F(HostCommandLine, AnUnknownDeviceProfileIsRefused) {
  const ProgramRun run = host({"info", "--device", "no-such-profile"});
  EXPECT_EQ(run.exitCode, 1);
  // An unknown profile is a usage error, so the exit code is 1, not the 2 used for drivers that
  // fail.
  EXPECT_EQ(run.err, "corvanta-host: no simulated device profile \"no-such-profile\"\n");
}

TEST_F(HostCommandLine, ListsTheRegisteredDriverAsTextAndJson) {
  const ProgramRun text = host({"list"});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_TRUE(hasLine(text, kDriver)) << text.out;
  // In the text form, each field is indented by two spaces and its label padded to a fixed width
  // before the value.
  EXPECT_TRUE(hasLine(text, std::string("  CLSID        ") + kClassId)) << text.out;
  EXPECT_TRUE(hasLine(text, std::string("  Description  ") + kDriver)) << text.out;

  const ProgramRun json = host({"list", "--json"});
  ASSERT_EQ(json.exitCode, 0);
  // parse throws on output that is not JSON, and that fails the test.
  const nlohmann::json drivers = nlohmann::json::parse(json.out);
  ASSERT_TRUE(drivers.is_array());
  const auto ours = std::find_if(drivers.begin(), drivers.end(),
                                 [](const nlohmann::json& d) { return d["name"] == kDriver; });
  ASSERT_NE(ours, drivers.end()) << json.out;
  EXPECT_EQ((*ours)["clsid"], kClassId);
  EXPECT_EQ((*ours)["description"], kDriver);
}

TEST_F(HostCommandLine, ListsEveryEntryUnderTheAsioKeyEvenOnesThatCannotLoad) {
  // The quotes check the JSON escaping; the bad CLSID shows that list reports entries it cannot
  // load.
  registerAsioEntry("Leftover \"quoted\" driver", "not-a-class-id");
  const ProgramRun json = host({"list", "--json"});
  ASSERT_EQ(json.exitCode, 0);
  const nlohmann::json drivers = nlohmann::json::parse(json.out);
  const auto leftover = std::find_if(drivers.begin(), drivers.end(), [](const nlohmann::json& d) {
    return d["name"] == "Leftover \"quoted\" driver";
  });
  ASSERT_NE(leftover, drivers.end()) << json.out;
  EXPECT_EQ((*leftover)["clsid"], "not-a-class-id");
}

struct CreateFailure {
  std::string entry;
  std::string classId;
  std::string reason;
};

TEST_F(HostCommandLine, ADriverThatCannotBeCreatedFailsWithExit2) {
  const std::vector<CreateFailure> cases = {
      {"Broken driver", "not-a-class-id", "the registered CLSID \"not-a-class-id\" is not a class id"},
      // A driver whose COM class is gone (uninstalled by hand): REGDB_E_CLASSNOTREG.
      {"Gone driver", "{0BADC0DE-1111-2222-3333-444455556666}", "CoCreateInstance failed with 0x80040154"},
  };
  // The entries are registered cumulatively, so each case runs with the earlier broken entries
  // still present.
  for (const CreateFailure& c : cases) {
    registerAsioEntry(c.entry, c.classId);
    // Both commands create the driver, so both must fail the same way, with exit 2 and only the
    // reason on stderr.
    for (const char* command : {"info", "stream"}) {
      const ProgramRun run = host({command, "--driver", c.entry});
      EXPECT_EQ(run.exitCode, 2) << command << " " << c.entry;
      EXPECT_EQ(run.err, "corvanta-host: cannot create \"" + c.entry + "\": " + c.reason + "\n");
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST_F(HostCommandLine, AnUnregisteredDriverNameFailsWithExit2) {
  for (const char* command : {"info", "stream"}) {
    const ProgramRun run = host({command, "--driver", "Nope"});
    EXPECT_EQ(run.exitCode, 2) << command;
    // The message names the missing driver and suggests the list command.
    EXPECT_EQ(run.err,
              "corvanta-host: no ASIO driver named \"Nope\" is registered (try: corvanta-host list)\n");
  }
}

} // namespace
