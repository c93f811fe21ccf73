/*
 * Gives each tool test a system of its own and removes it afterwards. On Windows, SetUpTestSuite
 * copies the host and the two DLLs into one temp folder and registers the driver only if the
 * registry does not already name that copy. SetUp then gives each test its own subfolder and
 * deletes the driver's settings key. Elsewhere, SetUp makes a fresh temp directory as the emulated
 * system root and registers the driver into it. Tests write devsim.conf, settings or ASIO entries,
 * run the host through runProgram, and TearDown deletes the added entries, the settings and the
 * folder.
 */
#include "tool_system.h"

#include <winapi/include/winapi.h>

#if !defined(_WIN32)
#include <winapi/include/emu/kxemu.h>

#include <cstdlib>
#endif

#include <fstream>

namespace tooltest {

namespace {

// storeSetting writes here, and SetUp and TearDown delete it, so no setting reaches the next test.
constexpr const char* kSettingsKey = "SOFTWARE\\ASIO\\Corvanta ASIO driver\\Settings";

// What the tests added under SOFTWARE\ASIO besides the driver, removed after each test.
std::vector<std::string>& addedEntries() {
  // Filled by registerAsioEntry and emptied by TearDown; being a function-local static lets the
  // static registerAsioEntry reach it.
  static std::vector<std::string> entries;
  return entries;
}

// Deletes depth first, enumerating child 0 again after each deletion because the remaining subkeys
// shift down. A missing key is simply left alone.
void deleteTree(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return;
  }
  char child[MAX_PATH + 1];
  while (RegEnumKeyA(key, 0, child, sizeof child) == ERROR_SUCCESS) {
    deleteTree(key, child);
  }
  RegCloseKey(key);
  RegDeleteKeyA(root, path.c_str());
}

void setString(HKEY key, const char* name, const std::string& text) {
  // The size includes the terminating NUL, which REG_SZ data carries.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
}

#if defined(_WIN32)
// Together with the process id, this makes each test's folder name unique.
int testNumber() {
  static int counter = 0;
  return ++counter;
}

// The folder the Windows programs run from: the host, the driver and devsim.dll side by side,
// as the driver finds devsim.dll by the normal search.
std::filesystem::path& programFolder() {
  static std::filesystem::path folder;
  return folder;
}

std::string copiedDriver() { return (programFolder() / "corvanta.dll").string(); }

// The driver's ASIO entry is there and its COM class is served by `library`.
bool registeredFrom(const std::string& library) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO\\Corvanta ASIO driver", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{5C3E8A21-7D4B-4F19-A6C2-3B8E9D0F1A64}\\InprocServer32", 0,
                    KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  char server[MAX_PATH + 1] = {};
  DWORD size = MAX_PATH;
  // size is one less than the zero-filled buffer, so the text always ends in a NUL. Paths are
  // compared case-insensitively.
  const LONG read = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(server), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS && _stricmp(server, library.c_str()) == 0;
}
#endif

} // namespace

void ToolSystem::SetUpTestSuite() {
#if defined(_WIN32)
  programFolder() = std::filesystem::temp_directory_path() / "corvanta-tools";
  std::filesystem::create_directories(programFolder());
  // overwrite_existing refreshes copies left from an earlier run.
  for (const char* built : {KX_CORVANTA_HOST, KX_CORVANTA_DLL, KX_DEVSIM_DLL}) {
    const std::filesystem::path from = kxtest::windowsPathOf(built);
    std::filesystem::copy_file(from, programFolder() / from.filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Wine's regsvr32 takes seconds: the driver is registered once for the Wine prefix, which
  // lives for one test run, and stays registered for the next test program.
  if (!registeredFrom(copiedDriver())) {
    const ProgramRun registered = runProgram("regsvr32.exe", {"/s", copiedDriver()});
    ASSERT_EQ(registered.exitCode, 0) << "Wine's regsvr32 did not register the driver";
  }
#endif
}

void ToolSystem::SetUp() {
#if defined(_WIN32)
  folder_ = programFolder() /
            ("test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(testNumber()));
  std::filesystem::create_directories(folder_);
  deleteTree(HKEY_LOCAL_MACHINE, kSettingsKey);
#else
  // mkdtemp fills in the X's in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/corvanta-tools-XXXXXX";
  folder_ = mkdtemp(pattern);
  kxemu::setSystemRoot(folder_.string());
  // Registration repeats for every test because each test has its own root.
  const ProgramRun registered = runProgram(KX_REGSVR32, {"/s", "--root", folder_.string(), KX_CORVANTA_DLL});
  ASSERT_EQ(registered.exitCode, 0) << registered.out << registered.err;
#endif
}

void ToolSystem::TearDown() {
  for (const std::string& name : addedEntries()) {
    deleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO\\" + name);
  }
  addedEntries().clear();
#if defined(_WIN32)
  deleteTree(HKEY_LOCAL_MACHINE, kSettingsKey);
#endif
  // A removal error does not fail the test during teardown.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void ToolSystem::configureDevices(const std::string& lines) {
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // host run.
  std::ofstream(folder_ / "devsim.conf") << lines;
}

void ToolSystem::storeSetting(const char* name, std::uint32_t value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kSettingsKey, &key), ERROR_SUCCESS);
  const DWORD data = value;
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(key);
}

void ToolSystem::registerAsioEntry(const std::string& name, const std::string& classId) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\ASIO\\" + name).c_str(), &key), ERROR_SUCCESS);
  setString(key, "CLSID", classId);
  setString(key, "Description", name);
  RegCloseKey(key);
  addedEntries().push_back(name);
}

ProgramRun ToolSystem::host(const std::vector<std::string>& arguments) const {
#if defined(_WIN32)
  // The driver reaches devsim.dll only with KX_DEVSIM set; the host sets it itself for
  // --device, the configured devices need it from the start.
  return runProgram((programFolder() / "corvanta-host.exe").string(), arguments,
                    {{"KX_DEVSIM", "1"}, {"KX_DEVSIM_CONF", (folder_ / "devsim.conf").string()}});
#else
  std::vector<std::string> words = {"--root", folder_.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return runProgram(KX_CORVANTA_HOST, words);
#endif
}

ProgramRun ToolSystem::hostStream(const std::vector<std::string>& arguments) const {
  ProgramRun run;
  // A run with any exit other than 4 is returned at once; if all four runs exit 4, the last one is
  // returned.
  for (int attempt = 0; attempt < 4; ++attempt) {
    run = host(arguments);
    if (run.exitCode != 4) {
      break;
    }
  }
  return run;
}

nlohmann::json ToolSystem::streamJson(const std::vector<std::string>& arguments, int exitCode,
                                      ProgramRun* keep) {
  std::vector<std::string> words = {"stream", "--json"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // When exit 4 is the expected result, only one run is made, since retrying would hide it.
  const ProgramRun run = exitCode == 4 ? host(words) : hostStream(words);
  if (keep != nullptr) {
    *keep = run;
  }
  EXPECT_EQ(run.exitCode, exitCode) << run.out << run.err;
  // Other exits, such as a failed start or a timeout, return an empty object, so the test shows
  // the failed EXPECT rather than a parse exception.
  const bool reported = run.exitCode == 0 || run.exitCode == 3 || run.exitCode == 4;
  return reported ? nlohmann::json::parse(run.out) : nlohmann::json::object();
}

std::string ToolSystem::file(const std::string& name) const { return (folder_ / name).string(); }

} // namespace tooltest
