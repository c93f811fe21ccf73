// The emulated system's regsvr32 as a user or an installer runs it: registering and
// unregistering the driver, its usage, and each way a library can fail to register.
#include "support/tool_system.h"
#include "support/wav_bytes.h"

#include <filesystem>

using kxtest::windowsPathOf;
using tooltest::ProgramRun;
using tooltest::ToolSystem;

namespace {

// Fixture whose regsvr32() runs the tool with --root set to the test's folder, so registration
// lands in that emulated system.
class Regsvr32 : public ToolSystem {
protected:
  ProgramRun regsvr32(std::vector<std::string> arguments) const {
    // --root is put first; the tests that need it missing or misplaced call runProgram directly.
    arguments.insert(arguments.begin(), {"--root", root()});
    return tooltest::runProgram(KX_REGSVR32, arguments);
  }
  // The parent of any file path from file() is the folder the test's files live in.
  std::string root() const { return std::filesystem::path(file("x")).parent_path().string(); }
};

constexpr const char* kUsageStart = "Usage: regsvr32 [/s] [/u] [--root DIR] LIBRARY\n";

TEST_F(Regsvr32, HelpPrintsTheUsage) {
  for (const char* help : {"--help", "/?"}) {
    const ProgramRun run = tooltest::runProgram(KX_REGSVR32, {help});
    EXPECT_EQ(run.exitCode, 0);
    // rfind with position 0 only matches at the start, so the output must begin with the usage
    // line.
    EXPECT_EQ(run.out.rfind(kUsageStart, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("  /u          call DllUnregisterServer instead of DllRegisterServer\n"),
              std::string::npos);
  }
}

TEST_F(Regsvr32, RefusesBadArgumentsWithTheUsageAndExit1) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"a.dll", "b.dll"}, {"-x", KX_CORVANTA_DLL}, {"--silent", KX_CORVANTA_DLL}, {""}};
  for (const auto& arguments : cases) {
    const ProgramRun run = regsvr32(arguments);
    EXPECT_EQ(run.exitCode, 1) << (arguments.empty() ? "(none)" : arguments.front());
    EXPECT_NE(run.err.find(kUsageStart), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Silent means silent, even about a missing library, as Windows' regsvr32 /s is.
  const ProgramRun quiet = regsvr32({"/s"});
  EXPECT_EQ(quiet.exitCode, 1);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "");
  const ProgramRun flag = regsvr32({"-x", KX_CORVANTA_DLL});
  EXPECT_EQ(flag.err.rfind("regsvr32: unrecognized flag -x\n", 0), 0u);
  // --root given last, with no directory after it, is refused with its own message.
  const ProgramRun noRoot = tooltest::runProgram(KX_REGSVR32, {KX_CORVANTA_DLL, "--root"});
  EXPECT_EQ(noRoot.exitCode, 1);
  EXPECT_EQ(noRoot.err, "regsvr32: --root wants a directory\n");
}

TEST_F(Regsvr32, RegistersAndUnregistersTheDriverAndSaysSo) {
  // Messages name the library by its Windows path, not its host path.
  const std::string dll = windowsPathOf(KX_CORVANTA_DLL);
  const ProgramRun registered = regsvr32({KX_CORVANTA_DLL});
  EXPECT_EQ(registered.exitCode, 0);
  EXPECT_EQ(registered.out, "DllRegisterServer in " + dll + " succeeded.\n");
  EXPECT_NE(host({"list"}).out.find("Corvanta ASIO driver\n"), std::string::npos);

  // Both spellings unregister, and unregistering twice still succeeds.
  for (const char* unregister : {"/u", "-U"}) {
    const ProgramRun removed = regsvr32({unregister, KX_CORVANTA_DLL});
    EXPECT_EQ(removed.exitCode, 0);
    EXPECT_EQ(removed.out, "DllUnregisterServer in " + dll + " succeeded.\n");
  }
  const ProgramRun list = host({"list"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.out, "No ASIO drivers are registered (HKEY_LOCAL_MACHINE\\SOFTWARE\\ASIO is empty).\n");
  EXPECT_EQ(host({"list", "--json"}).out, "[\n]\n");
  const ProgramRun info = host({"info"});
  // With no driver registered, info ends with exit 2.
  EXPECT_EQ(info.exitCode, 2);

  // Silent, by its emulated path in System32, as setup registers it.
  const std::filesystem::path system32 = std::filesystem::path(root()) / "drive_c" / "WINDOWS" / "System32";
  std::filesystem::create_directories(system32);
  // The library is copied into the emulated System32 so that its Windows path resolves under
  // --root.
  std::filesystem::copy_file(KX_CORVANTA_DLL, system32 / "corvanta.dll");
  // An upper-case /S is accepted as silent, and after it the driver is registered again.
  const ProgramRun silent = regsvr32({"/S", "C:\\WINDOWS\\System32\\corvanta.dll"});
  EXPECT_EQ(silent.exitCode, 0);
  EXPECT_EQ(silent.out, "");
  EXPECT_EQ(host({"info"}).exitCode, 0);
}

struct FailureCase {
  const char* what;
  std::vector<std::string> arguments; // before the library
  std::string library;                // host path
  int exitCode;
  // Exit 3 is a load failure, 4 a missing entry point, and 5 an entry point that returned failure.
  // The return codes are E_FAIL and E_UNEXPECTED, the values failing_server's two functions
  // return.
  std::string message; // {} stands for the library's Windows path
};

TEST_F(Regsvr32, EachFailureHasItsExitCodeAndMessage) {
  const std::string notALibrary = file("notes.dll");
  tooltest::writeFile(notALibrary, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'E', 'L', 'F'});
  const std::vector<FailureCase> cases = {
      {"a library that is not there",
       {},
       file("missing.dll"),
       3,
       "LoadLibrary(\"{}\") failed (error 126).\n"},
      {"a file that is no library", {}, notALibrary, 3, "LoadLibrary(\"{}\") failed (error 193).\n"},
      {"no DllRegisterServer",
       {},
       KX_NO_ENTRY_LIBRARY,
       4,
       "{} was loaded, but the DllRegisterServer entry point was not found.\n"},
      {"no DllUnregisterServer",
       {"/u"},
       KX_NO_ENTRY_LIBRARY,
       4,
       "{} was loaded, but the DllUnregisterServer entry point was not found.\n"},
      {"DllRegisterServer fails",
       {},
       KX_FAILING_SERVER,
       5,
       "DllRegisterServer in {} failed. Return code was: 0x80004005\n"},
      {"DllUnregisterServer fails",
       {"/u"},
       KX_FAILING_SERVER,
       5,
       "DllUnregisterServer in {} failed. Return code was: 0x8000ffff\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(c.library);
    const ProgramRun run = regsvr32(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    std::string message = c.message;
    // Only the first "{}" is replaced; each message holds one.
    message.replace(message.find("{}"), 2, windowsPathOf(c.library));
    // Failure messages go to standard output, not standard error.
    EXPECT_EQ(run.out, message);
    // With /s put first, the exit code stays the same and nothing is printed.
    arguments.insert(arguments.begin(), "/s");
    const ProgramRun silent = regsvr32(arguments);
    EXPECT_EQ(silent.exitCode, c.exitCode);
    EXPECT_EQ(silent.out, "");
  }
}

} // namespace
