// Shutdown requests, moves at the next restart, debugger output, starting programs.
#include <winapi/include/emu/kxemu.h>

#include "../test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Creates or truncates the file at path and writes content. An ASSERT inside a void helper returns
// only from the helper, so the calling test keeps running after a failed create.
void touch(const char* path, const char* content = "x") {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  WriteFile(h, content, static_cast<DWORD>(std::strlen(content)), nullptr, nullptr);
  CloseHandle(h);
}

// Any successful attribute query counts as existing, whether the path is a file or a folder.
bool exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Without the shutdown privilege enabled, both shutdown calls fail. With it, each call only
// records request text that the emulation exposes, and simulateReboot clears that record.
TEST(Reboot, ShutdownNeedsThePrivilegeAndIsOnlyRecorded) {
  EXPECT_FALSE(kxemu::rebootRequested());
  SetLastError(0);
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
  EXPECT_FALSE(InitiateSystemShutdownA(nullptr, nullptr, 0, FALSE, TRUE));

  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  TOKEN_PRIVILEGES privileges{};
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid));
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
  // AdjustTokenPrivileges can return success while setting ERROR_NOT_ALL_ASSIGNED, so the last
  // error is checked as well.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  LUID unknown;
  EXPECT_FALSE(LookupPrivilegeValueA(nullptr, "SeNoSuchPrivilege", &unknown));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));

  ASSERT_TRUE(InitiateSystemShutdownA(nullptr, nullptr, 0, FALSE, TRUE));
  EXPECT_TRUE(kxemu::rebootRequested());
  // rfind(text, 0) == 0 is a prefix check: only the start of the recorded text is fixed.
  EXPECT_EQ(kxemu::rebootRequestText().rfind("InitiateSystemShutdownA reboot=1", 0), 0u);
  ASSERT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
  // The later request replaces the earlier text; flags=0x2 is the EWX_REBOOT passed above.
  EXPECT_EQ(kxemu::rebootRequestText(), "ExitWindowsEx flags=0x2 reason=0x0");
  kxemu::simulateReboot();
  EXPECT_FALSE(kxemu::rebootRequested());

  // Disables the privilege again so the process does not keep it after this test.
  privileges.Privileges[0].Attributes = 0;
  AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  EXPECT_TRUE(CloseHandle(token));
}

TEST(Reboot, DelayedMovesHappenAtTheSimulatedRestart) {
  CreateDirectoryA("C:\\WINDOWS\\KxBrand", nullptr);
  touch("C:\\WINDOWS\\KxBrand\\Setup.exe");
  touch("C:\\WINDOWS\\Temp\\move-me.txt", "moved");
  // A null destination asks for deletion at restart. The file is queued before its folder, so the
  // folder is already empty when its turn comes.
  ASSERT_TRUE(MoveFileExA("C:\\WINDOWS\\KxBrand\\Setup.exe", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExA("C:\\WINDOWS\\KxBrand", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExA("C:\\WINDOWS\\Temp\\move-me.txt", "C:\\WINDOWS\\Temp\\moved.txt",
                          MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_TRUE(exists("C:\\WINDOWS\\KxBrand\\Setup.exe")); // nothing happens before the restart

  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  char data[1024];
  DWORD size = sizeof data, type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type,
                             reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, REG_MULTI_SZ);
  // Builds one entry of the REG_MULTI_SZ list: source and destination, each nul-terminated, where
  // an empty destination means delete. The whole list ends with one extra nul.
  auto pair = [](const std::string& from, const std::string& to) { return from + '\0' + to + '\0'; };
  const std::string expected =
      pair("\\??\\C:\\WINDOWS\\KxBrand\\Setup.exe", "") + pair("\\??\\C:\\WINDOWS\\KxBrand", "") +
      pair("\\??\\C:\\WINDOWS\\Temp\\move-me.txt", "\\??\\C:\\WINDOWS\\Temp\\moved.txt") + '\0';
  EXPECT_EQ(std::string(data, size), expected);

  // simulateReboot answers the number of queued operations it carried out: three here, and zero on
  // the second call because the queue was emptied.
  EXPECT_EQ(kxemu::simulateReboot(), 3);
  EXPECT_FALSE(exists("C:\\WINDOWS\\KxBrand\\Setup.exe"));
  EXPECT_FALSE(exists("C:\\WINDOWS\\KxBrand"));
  EXPECT_TRUE(exists("C:\\WINDOWS\\Temp\\moved.txt"));
  EXPECT_EQ(kxemu::simulateReboot(), 0);
  DeleteFileA("C:\\WINDOWS\\Temp\\moved.txt");
}

// OutputDebugStringA must leave the last error untouched, and passing nullptr to
// setDebugOutputHandler stops delivery.
TEST(DebugOutput, GoesToTheHandler) {
  std::vector<std::string> seen;
  kxemu::setDebugOutputHandler([&](const std::string& text) { seen.push_back(text); });
  SetLastError(77);
  OutputDebugStringA("DBT_CONFIGCHANGED\n");
  EXPECT_EQ(GetLastError(), 77u);
  kxemu::setDebugOutputHandler(nullptr);
  OutputDebugStringA("not seen\n");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "DBT_CONFIGCHANGED\n");
}

TEST(Programs, WinExecStartsAnEmulatedProgram) {
  // A program in System32: here a shell script standing in for the registration tool.
  const std::string script = kxemu::hostPath("C:\\WINDOWS\\System32") + "/kxrecord";
  {
    std::ofstream out(script);
    // The script writes its arguments to a .tmp file and then renames it, so the poll below never
    // reads a half-written line.
    out << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$KX_SYSTEM_ROOT/drive_c/WINDOWS/Temp/winexec.out.tmp\"\n"
           "mv \"$KX_SYSTEM_ROOT/drive_c/WINDOWS/Temp/winexec.out.tmp\" "
           "\"$KX_SYSTEM_ROOT/drive_c/WINDOWS/Temp/winexec.out\"\n";
  }
  ::chmod(script.c_str(), 0755);
  // KxRecord.exe must resolve to the extension-less file kxrecord in System32, matched ignoring
  // case; WinExec answers more than 31 on success.
  const UINT result =
      WinExec("C:\\WINDOWS\\System32\\KxRecord.exe /s C:\\WINDOWS\\ferrowave\\corvanta.dll", 1);
  EXPECT_GT(result, 31u);
  std::string output;
  // Polls up to 200 times at 10 ms, about two seconds, because WinExec returns without waiting for
  // the program to finish.
  for (int i = 0; i < 200 && output.empty(); ++i) {
    Sleep(10);
    std::ifstream in(kxemu::hostPath("C:\\WINDOWS\\Temp") + "/winexec.out");
    std::getline(in, output);
  }
  EXPECT_EQ(output, "/s|C:\\WINDOWS\\ferrowave\\corvanta.dll|");
  // On failure WinExec answers the error code itself, here ERROR_FILE_NOT_FOUND, whether the file
  // or the folder is missing.
  EXPECT_EQ(WinExec("C:\\WINDOWS\\System32\\NoSuchTool.exe /s", 1), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(WinExec("C:\\NoSuchFolder\\tool.exe", 1), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
}

} // namespace

namespace {

// The thread body blocks until the event is set, so the thread stays running while the counts are
// taken.
DWORD WINAPI waitForEvent(LPVOID event) { return WaitForSingleObject(static_cast<HANDLE>(event), INFINITE); }

// Counts are compared as changes from the values read at the start, since the process may already
// hold handles and threads.
TEST(Bookkeeping, OpenHandlesAndRunningThreadsAreCounted) {
  const std::size_t handles = kxemu::openHandleCount();
  const std::size_t threads = kxemu::runningThreadCount();
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(kxemu::openHandleCount(), handles + 1);
  HANDLE thread = CreateThread(nullptr, 0, &waitForEvent, event, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(kxemu::openHandleCount(), handles + 2);
  EXPECT_EQ(kxemu::runningThreadCount(), threads + 1);
  SetEvent(event);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  // A thread stops counting as running once it ends, even while its handle is still open; the
  // handle count drops only at CloseHandle.
  EXPECT_EQ(kxemu::runningThreadCount(), threads) << "ended, though its handle is still open";
  CloseHandle(thread);
  CloseHandle(event);
  EXPECT_EQ(kxemu::openHandleCount(), handles);
}

TEST(Bookkeeping, OpenHandlesAreNamedByKind) {
  // The check starts from an empty description, which relies on each test running in a process of
  // its own.
  ASSERT_EQ(kxemu::openHandleKinds(), "") << "each test runs in a process of its own";
  HANDLE first = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE second = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\KxBookkeeping", &key), ERROR_SUCCESS);
  // Counts are grouped by kind and pluralised above one: two events and one registry key here.
  EXPECT_EQ(kxemu::openHandleKinds(), "2 events, 1 key");
  CloseHandle(first);
  EXPECT_EQ(kxemu::openHandleKinds(), "1 event, 1 key");
  CloseHandle(second);
  RegCloseKey(key);
  // Deleting the key keeps it from being present on later runs.
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\KxBookkeeping");
  EXPECT_EQ(kxemu::openHandleKinds(), "");
}

} // namespace
