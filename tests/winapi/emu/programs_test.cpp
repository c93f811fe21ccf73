// The system's programs in an emulated root: System32\Regsvr32.exe is a link to the project's
// regsvr32, and a link names a host program found beside the emulation, beside the running
// program or in the build's tools folder.
#include <winapi/include/emu/kxemu.h>

#include "../test_support.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kServerHostPath = KX_TEST_SERVER;

// Runs a command line and answers the program's exit code, or the start error ORed with
// 0x80000000.
DWORD run(std::string line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return 0x80000000u | GetLastError();
  }
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 0xDEADBEEF;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return code;
}

void writeFile(const std::string& windowsPath, const std::string& text) {
  std::ofstream out(kxemu::hostPath(windowsPath), std::ios::binary);
  out << text;
}

TEST(SystemPrograms, FreshRootHasTheRegistrationToolAsALink) {
  std::ifstream in(kxemu::hostPath("C:\\WINDOWS\\system32\\regsvr32.exe"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "kxemu program: regsvr32\n");
}

TEST(SystemPrograms, Regsvr32RunsTheProjectsToolAndReportsItsExitCode) {
  ASSERT_TRUE(CreateDirectoryA("C:\\WINDOWS\\KxPrograms", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(CopyFileA(kxemu::windowsPath(kServerHostPath).c_str(),
                        "C:\\WINDOWS\\KxPrograms\\kxtestserver.dll", FALSE));
  EXPECT_EQ(run("C:\\WINDOWS\\System32\\Regsvr32.exe /s C:\\WINDOWS\\KxPrograms\\kxtestserver.dll"), 0u);
  EXPECT_TRUE(kxtest::keyExists(HKEY_LOCAL_MACHINE, kTestServerRegistrationKey));
  // By name alone: ".exe" added, found in System32.
  EXPECT_EQ(run("regsvr32 /u /s C:\\WINDOWS\\KxPrograms\\kxtestserver.dll"), 0u);
  EXPECT_FALSE(kxtest::keyExists(HKEY_LOCAL_MACHINE, kTestServerRegistrationKey));
  EXPECT_EQ(run("C:\\WINDOWS\\System32\\Regsvr32.exe /u /s C:\\WINDOWS\\KxPrograms\\kxtestserver.dll"), 5u);
  EXPECT_EQ(run("C:\\WINDOWS\\System32\\Regsvr32.exe /s C:\\WINDOWS\\KxPrograms\\none.dll"), 3u);
  EXPECT_EQ(run("C:\\WINDOWS\\System32\\Regsvr32.exe /s"), 1u);
}

TEST(SystemPrograms, LinksNameHostProgramsOnly) {
  // winapi_child lies beside this test program.
  writeFile("C:\\WINDOWS\\System32\\KxChild.exe", "kxemu program: winapi_child\r\n");
  EXPECT_EQ(run("KxChild exit 9"), 9u);
  writeFile("C:\\WINDOWS\\System32\\KxMissing.exe", "kxemu program: kx-no-such-program\n");
  EXPECT_EQ(run("KxMissing"), 0x80000000u | ERROR_FILE_NOT_FOUND);
  writeFile("C:\\WINDOWS\\System32\\KxEscape.exe", "kxemu program: ../../../../../../bin/true\n");
  EXPECT_EQ(run("KxEscape"), 0x80000000u | ERROR_FILE_NOT_FOUND);
  writeFile("C:\\WINDOWS\\System32\\KxText.exe", "just text\n");
  EXPECT_EQ(run("KxText"), 0x80000000u | ERROR_BAD_EXE_FORMAT);
}

} // namespace
