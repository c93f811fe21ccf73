/*
 * Shared helpers for the winapi tests: unique names, temporary folders and their removal, writing
 * and reading files, registry test keys, device instance listing, a millisecond clock, a check for
 * running under Wine, and ASCII lowercasing. Off Windows, a global gtest environment creates a
 * private system root under /tmp before any test runs and deletes it after all of them, unless
 * KX_KEEP_TEST_ROOT is set. uniqueName joins the process id with a per-process counter, so names
 * differ both between calls and between processes running at once.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#ifndef _WIN32
#include <winapi/include/emu/kxemu.h>

#include <cstdlib>
#include <ftw.h>
#include <unistd.h>
#endif

namespace kxtest {
namespace {

// Shared by every uniqueName call in the process; it is incremented before use, so the first name
// ends in -1.
int counter = 0;

#ifndef _WIN32
// The emulation runs each test program on a system root of its own, removed at the end.
class EmulatedRoot : public ::testing::Environment {
public:
  void SetUp() override {
    char pattern[] = "/tmp/kxwinapi-test-XXXXXX";
    // mkdtemp fills in the X's in place; if it fails, directory_ stays empty, no root is set and
    // TearDown skips removal.
    if (const char* dir = ::mkdtemp(pattern)) {
      directory_ = dir;
      kxemu::setSystemRoot(directory_);
    }
  }
  void TearDown() override {
    // FTW_DEPTH visits children before their folder, so each folder is already empty when removed;
    // FTW_PHYS removes links instead of following them.
    if (!directory_.empty() && !std::getenv("KX_KEEP_TEST_ROOT")) {
      ::nftw(
          directory_.c_str(),
          [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
          FTW_DEPTH | FTW_PHYS);
    }
  }

private:
  std::string directory_;
};
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new EmulatedRoot);
#endif

} // namespace

// For stem "kxwt", process 1234 and the third call, the name is "kxwt-1234-3".
std::string uniqueName(const char* stem) {
  char text[96];
  std::snprintf(text, sizeof text, "%s-%lu-%d", stem, static_cast<unsigned long>(GetCurrentProcessId()),
                ++counter);
  return text;
}

std::string makeTempFolder() {
  char temp[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  EXPECT_GT(n, 0u);
  // GetTempPathA returns a path ending in a backslash, so the name is appended with no separator.
  const std::string folder = std::string(temp) + uniqueName("kxwt");
  EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder << " error " << GetLastError();
  return folder;
}

// Recurses into subfolders first and clears file attributes such as read-only before deleting;
// failures are ignored.
void removeTree(const std::string& folder) {
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") {
        continue;
      }
      const std::string path = folder + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

void writeFile(const std::string& path, const std::string& content) {
  const HANDLE h =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path << " error " << GetLastError();
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
  EXPECT_EQ(written, content.size());
  CloseHandle(h);
}

// Reads at most 65536 bytes in one call and returns "<missing>" when the file cannot be opened.
std::string readFile(const std::string& path) {
  const HANDLE h =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return "<missing>";
  }
  std::string content(65536, '\0');
  DWORD read = 0;
  ReadFile(h, content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
  CloseHandle(h);
  content.resize(read);
  return content;
}

std::string makeTestKeyPath() { return "Software\\CorvantaWinapiTests\\" + uniqueName("key"); }

void deleteKeyTree(HKEY root, const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return;
  }
  // Child names are collected and the key closed before any deletion, so deleting cannot shift the
  // enumeration indices; children go first because RegDeleteKeyA removes only keys without
  // subkeys.
  std::vector<std::string> children;
  char name[256];
  for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    children.push_back(name);
  }
  RegCloseKey(key);
  for (const auto& child : children) {
    deleteKeyTree(root, path + "\\" + child);
  }
  RegDeleteKeyA(root, path.c_str());
}

bool keyExists(HKEY root, const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

std::vector<std::string> deviceInstanceIds(HDEVINFO set) {
  std::vector<std::string> ids;
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
    char id[256];
    EXPECT_TRUE(SetupDiGetDeviceInstanceIdA(set, &data, id, sizeof id, nullptr));
    ids.emplace_back(id);
  }
  // The enumeration must end with ERROR_NO_MORE_ITEMS; any other failure is reported.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  return ids;
}

double nowMs() {
  LARGE_INTEGER frequency, count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

bool runningUnderWine() {
  // The lookup runs once and may change the last error, which is why the saved value is restored
  // afterwards.
  const DWORD saved = GetLastError(); // callers check last errors around this
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  SetLastError(saved);
  return wine;
}

// Changes only ASCII A to Z.
std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

} // namespace kxtest
