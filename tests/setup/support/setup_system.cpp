/*
 * Builds a throwaway system for each setup test and offers file helpers that work by Windows path.
 * SetUp picks a base (on Windows a uniquely named tree in the temp folder, elsewhere a fresh
 * emulated system root whose drive C: is the base), derives the Directories below it and creates
 * the inf, drivers and program folders. layOutPackage then fills the program folder, so it must
 * run after SetUp. TearDown removes the whole tree. RecordingSink keeps every status, error,
 * question and fatal error, and answers questions from a queue.
 */
#include "setup_system.h"

#include <tests/winapi/test_support.h>

#if !defined(_WIN32)
#include <winapi/include/emu/kxemu.h>

#include <cstdlib>
#include <filesystem>
#endif

#include <fstream>
#include <sstream>

namespace setuptest {

// Answers are taken front first, one per question, and once the queue is empty every further
// question gets Yes; for example answers {false, true} give No, Yes, Yes to three questions.
bool RecordingSink::askYesNo(const std::string& text) {
  questions.push_back(text);
  if (answers.empty()) {
    return true;
  }
  const bool answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

void RecordingSink::fatalError(setup::FatalError error, const std::string& path) {
  fatal.emplace_back(error, path);
}

// Attributes are cleared first so a read-only file a test left behind can still be replaced by
// CREATE_ALWAYS. ASSERT_NE in a void helper only returns from this helper, so the calling test
// goes on after a failed open.
void writeFile(const std::string& path, const std::string& contents) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
  CloseHandle(file);
}

// A file that cannot be opened reads as "<missing>" rather than failing, so snapshots can record
// it; the share flags let it read a file another handle holds. It reads 64 KiB chunks until
// ReadFile fails or returns zero bytes.
std::string readFile(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return "<missing>";
  }
  std::string contents;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    contents.append(buffer, read);
  }
  CloseHandle(file);
  return contents;
}

bool fileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Missing parents are created first by recursing on the parent folder, so the deepest folder is
// created last; an existing folder is left alone and CreateDirectory failures are ignored.
void makeFolder(const std::string& path) {
  if (!folderExists(path)) {
    makeFolder(setup::folderOf(path));
    CreateDirectoryA(path.c_str(), nullptr);
  }
}

namespace {

// On Windows the host path is put on drive Z:, elsewhere the emulator maps it; either way each
// forward slash then becomes a backslash.
std::string windowsPathOfHost(const std::string& host) {
#if defined(_WIN32)
  std::string path = "Z:" + host;
#else
  std::string path = kxemu::windowsPath(host);
#endif
  for (char& c : path) {
    c = c == '/' ? '\\' : c;
  }
  return path;
}

// Trailing backslashes are stripped so callers can append "\\name" without doubling the separator.
std::string tempFolder() {
  char buffer[MAX_PATH + 1] = {};
  GetTempPathA(sizeof buffer, buffer);
  std::string path = buffer;
  while (!path.empty() && path.back() == '\\') {
    path.pop_back();
  }
  return path;
}

std::string systemFolder() {
  char buffer[MAX_PATH + 1] = {};
  GetSystemDirectoryA(buffer, sizeof buffer);
  return buffer;
}

} // namespace

std::string sourceFile(const char* name) {
  return windowsPathOfHost(std::string(KX_SETUP_PACKAGE_SOURCE) + "/" + name);
}

std::string driverLibrary() { return windowsPathOfHost(KX_CORVANTA_LIBRARY); }

void SetupSystem::SetUp() {
#if defined(_WIN32)
  // Process id and tick count make the folder name differ between concurrent and successive runs.
  base_ = tempFolder() + "\\kxsetup-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(GetTickCount());
  makeFolder(base_ + "\\tmp");
  // Only the system folder lies outside base_, so TearDown never removes it.
  directories_ = setup::Directories::below(base_ + "\\WINDOWS", systemFolder(), base_ + "\\package",
                                           base_ + "\\tmp", "ferrowave");
#else
  char pattern[] = "/tmp/corvanta-setup-test-XXXXXX";
  // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array; the folder it
  // makes becomes the emulated system root.
  root_ = mkdtemp(pattern);
  kxemu::setSystemRoot(root_);
  base_ = "C:";
  directories_ =
      setup::Directories::below("C:\\WINDOWS", systemFolder(), "C:\\package", tempFolder(), "ferrowave");
#endif
  // The package folder is the program folder of the Directories, created by the loop together with
  // the inf and drivers folders and their parents.
  package_ = directories_.program;
  for (const std::string& folder : {directories_.inf, directories_.drivers, package_}) {
    makeFolder(folder);
  }
}

void SetupSystem::TearDown() {
#if defined(_WIN32)
  kxtest::removeTree(base_);
#else
  // The error_code overload of remove_all does not throw, so a failed removal cannot end the test
  // run.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
#endif
}

// Copies the real Setup.id and INF files from the repository and this build's driver library, and
// writes short text contents for the two .sys files and setup.exe. A failed copy returns only from
// this helper, so callers that must stop need to check for fatal failures.
void SetupSystem::layOutPackage() {
  for (const char* name : {"Setup.id", "corvanta.inf", "kxusbmm3.inf"}) {
    ASSERT_TRUE(CopyFileA(sourceFile(name).c_str(), (package_ + "\\" + name).c_str(), FALSE)) << name;
  }
  writeFile(package_ + "\\corvanta.sys", "stand-in corvanta.sys");
  writeFile(package_ + "\\kxusbmm3.sys", "stand-in kxusbmm3.sys");
  writeFile(package_ + "\\setup.exe", "stand-in setup.exe");
  ASSERT_TRUE(CopyFileA(driverLibrary().c_str(), (package_ + "\\corvanta.dll").c_str(), FALSE));
}

} // namespace setuptest
