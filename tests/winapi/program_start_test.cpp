// Starting programs: CreateProcessA with its exit code and waits, arguments, current folder
// and environment, the errors of missing programs, and WinExec.
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The test program beside this one (child_program.cpp).
std::string childPath() {
  // n is the length GetModuleFileNameA copied; everything after the last backslash is replaced by
  // the child's file name.
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of('\\')) + "\\winapi_child.exe";
}

bool start(const std::string& arguments, PROCESS_INFORMATION& info, const char* directory = nullptr,
           void* environment = nullptr) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // The path is quoted so spaces in it do not split it; the arguments follow as written, for the
  // child to parse.
  std::string line = "\"" + childPath() + "\" " + arguments;
  // The command line is passed through a writable buffer, since the parameter is a non-const char
  // pointer.
  return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, environment, directory, &startup,
                        &info) != FALSE;
}

// Waits for the program and answers its exit code; closes its handles.
DWORD finish(PROCESS_INFORMATION& info) {
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
  // A value GetExitCodeProcess does not use, so a failed call cannot pass as exit code 0 or 7.
  DWORD code = 0xDEADBEEF;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_TRUE(CloseHandle(info.hThread));
  EXPECT_TRUE(CloseHandle(info.hProcess));
  return code;
}

class Programs : public ::testing::Test {
protected:
  void SetUp() override { folder_ = kxtest::makeTempFolder(); }
  void TearDown() override { kxtest::removeTree(folder_); }
  std::string folder_;
};

TEST_F(Programs, ExitCodeIsKnownOnceTheProgramEnds) {
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(start("exit 7", info)) << GetLastError();
  EXPECT_NE(info.dwProcessId, 0u);
  EXPECT_NE(info.dwThreadId, 0u);
  EXPECT_EQ(WaitForSingleObject(info.hThread, 20000), WAIT_OBJECT_0); // the main thread ends with it
  EXPECT_EQ(finish(info), 7u);
}

TEST_F(Programs, StillActiveWhileRunning) {
  PROCESS_INFORMATION info{};
  // The process handle is checked right after the start while the child sleeps, before it exits
  // with 3.
  ASSERT_TRUE(start("sleep 1000 3", info)) << GetLastError();
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(finish(info), 3u);
}

TEST_F(Programs, CurrentProcessIsStillActive) {
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
}

TEST_F(Programs, ArgumentsAreSplitAsTheRuntimeSplitsThem) {
  const std::string out = folder_ + "\\args.txt";
  PROCESS_INFORMATION info{};
  // The command line carries "with \"quotes\"" and back\slash: escaped quotes become plain quotes,
  // and a backslash not before a quote stays as it is.
  ASSERT_TRUE(start("write \"" + out + "\" plain \"two words\" \"with \\\"quotes\\\"\" back\\slash", info));
  EXPECT_EQ(finish(info), 0u);
  EXPECT_EQ(kxtest::readFile(out), "plain|two words|with \"quotes\"|back\\slash");
}

TEST_F(Programs, ApplicationNameNamesTheProgram) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // With an application name given, the first token of the command line only names the program to
  // it; the executable comes from childPath.
  char line[] = "any-name exit 5";
  ASSERT_TRUE(CreateProcessA(childPath().c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  EXPECT_EQ(finish(info), 5u);
}

TEST_F(Programs, CurrentFolderAndEnvironmentAreGiven) {
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(start("write relative.txt here", info, folder_.c_str()));
  EXPECT_EQ(finish(info), 0u);
  EXPECT_EQ(kxtest::readFile(folder_ + "\\relative.txt"), "here");

  // Entries end in NUL each, and the literal's own closing NUL after the last one makes the double
  // NUL that ends the block.
  char environment[] = "KXTEST_VALUE=hello\0OTHER=x\0";
  ASSERT_TRUE(start("env \"" + folder_ + "\\env.txt\" KXTEST_VALUE", info, nullptr, environment));
  EXPECT_EQ(finish(info), 0u);
  EXPECT_EQ(kxtest::readFile(folder_ + "\\env.txt"), "hello");
}

TEST_F(Programs, MissingProgramsAndFoldersFail) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // From the command line a program not found is ERROR_FILE_NOT_FOUND, whatever part is missing;
  // an application name is opened as it stands.
  std::string missingFolder = "C:\\NoSuchFolder\\tool.exe /s";
  // Clearing the error first keeps a code from an earlier call from passing the check.
  SetLastError(0);
  EXPECT_FALSE(CreateProcessA(nullptr, missingFolder.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CreateProcessA("C:\\NoSuchFolder\\tool.exe", missingFolder.data(), nullptr, nullptr, FALSE, 0,
                              nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  std::string missingFile = "\"" + folder_ + "\\none.exe\" /s";
  EXPECT_FALSE(CreateProcessA(nullptr, missingFile.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A current folder that does not exist fails the start with ERROR_DIRECTORY, even though the
  // program itself exists.
  EXPECT_FALSE(start("exit 0", info, (folder_ + "\\none").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST_F(Programs, WinExecStartsWithoutWaiting) {
  const std::string out = folder_ + "\\winexec.txt";
  const std::string line = "\"" + childPath() + "\" write \"" + out + "\" started";
  // WinExec answers above 31 on success and returns without waiting for the child.
  EXPECT_GT(WinExec(line.c_str(), SW_HIDE), 31u);
  std::string text;
  // The file is polled for up to 400 times 25 ms, ten seconds, since the child writes it some time
  // after WinExec returns.
  for (int i = 0; i < 400 && text != "started"; ++i) {
    Sleep(25);
    text = kxtest::readFile(out);
  }
  EXPECT_EQ(text, "started");
  EXPECT_EQ(WinExec("C:\\NoSuchFolder\\tool.exe", SW_HIDE), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
}

} // namespace
