/*
 * Maps directory kinds to the folders of the running system and builds full paths from them. It
 * also keeps the ordered list of setup operations for all-or-nothing execution. Folder paths come
 * from the Windows API with any trailing backslash removed, or are empty when the API fails or its
 * buffer is too small. executeAll performs the operations front to back, and undoAll reverts them
 * back to front. The file tests serve the operations' checks before they change files.
 */
#include <setup/setup_environment.h>
#include <setup/setup_operation.h>
#include <winapi/include/winapi.h>

namespace setup {
namespace {

// Keeps at least one character, e.g. "C:\\Temp\\" gives "C:\\Temp" while "\\" stays as it is.
std::string withoutTrailingBackslash(std::string path) {
  while (path.size() > 1 && path.back() == '\\') {
    path.pop_back();
  }
  return path;
}

std::string windowsFolder() {
  char buffer[MAX_PATH + 1] = {};
  const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
  // The API returns the needed size when the buffer is too small, so a length of the buffer size
  // or more yields an empty path.
  return length > 0 && length < sizeof buffer ? withoutTrailingBackslash(buffer) : std::string();
}

std::string systemFolder() {
  char buffer[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryA(buffer, sizeof buffer);
  return length > 0 && length < sizeof buffer ? withoutTrailingBackslash(buffer) : std::string();
}

std::string programFolder() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  // A truncated name comes back with the full buffer length, so it also yields empty; folderOf
  // drops the program's file name.
  return length > 0 && length < sizeof buffer ? folderOf(buffer) : std::string();
}

std::string tempFolder() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  // GetTempPathA returns the path with a trailing backslash, which is removed here.
  return length > 0 && length < sizeof buffer ? withoutTrailingBackslash(buffer) : std::string();
}

} // namespace

// A path without a backslash gives an empty folder, e.g. "C:\\a\\setup.exe" gives "C:\\a".
std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

Directories Directories::ofSystem(const std::string& brandName) {
  return below(windowsFolder(), systemFolder(), programFolder(), tempFolder(), brandName);
}

Directories Directories::below(const std::string& windowsFolder, const std::string& systemFolder,
                               const std::string& programFolder, const std::string& tempFolder,
                               const std::string& brandName) {
  Directories d;
  d.windows = windowsFolder;
  d.system = systemFolder;
  d.program = programFolder;
  // The brand, inf and drivers folders are all derived from the Windows folder, not from the
  // system folder.
  d.brand = windowsFolder + "\\" + brandName;
  d.inf = windowsFolder + "\\inf";
  d.drivers = windowsFolder + "\\System32\\Drivers";
  d.temp = tempFolder;
  return d;
}

SetupEnvironment::SetupEnvironment(StatusSink& sink, Directories directories)
    : sink_(sink), directories_(std::move(directories)) {}

SetupEnvironment::~SetupEnvironment() {
  // Resetting each pointer in turn fixes front-to-back destruction, rather than relying on the
  // vector's own.
  for (auto& operation : operations_) {
    operation.reset();
  }
}

std::string SetupEnvironment::dirPath(int kind) const {
  switch (kind) {
  case kWindowsFolder:
    return directories_.windows;
  case kSystemFolder:
    return directories_.system;
  case kProgramFolder:
    return directories_.program;
  case kBrandFolder:
    return directories_.brand;
  case kInfFolder:
    return directories_.inf;
  case kDriversFolder:
    return directories_.drivers;
  // The temp folder has no kind, and kNoFolder, kFullPath and unknown kinds give an empty string.
  default:
    return {};
  }
}

std::string SetupEnvironment::resolve(int kind, const std::string& name) const {
  const std::string folder = dirPath(kind);
  // e.g. kind kInfFolder with "card.inf" gives "<windows>\\inf\\card.inf"; with kFullPath the name
  // comes back unchanged.
  return folder.empty() ? name : folder + "\\" + name;
}

bool SetupEnvironment::add(std::unique_ptr<SetupOperation> operation) {
  if (!operation) {
    return false;
  }
  operations_.push_back(std::move(operation));
  return true;
}

bool SetupEnvironment::executeAll() {
  for (auto& operation : operations_) {
    // Operations already done are skipped by perform, so a repeated call applies only the rest.
    if (!operation->perform(*this)) {
      return false;
    }
  }
  return true;
}

void SetupEnvironment::undoAll() {
  // revert does nothing for operations not done, so the failed operation and those after it are
  // left alone.
  for (auto it = operations_.rbegin(); it != operations_.rend(); ++it) {
    (*it)->revert(*this);
  }
}

bool SetupEnvironment::exists(const std::string& path) const {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  CloseHandle(file);
  return true;
}

bool SetupEnvironment::present(const std::string& path) const {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // Unlike exists, this needs no open, so a locked file still counts as present.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool SetupEnvironment::readOnly(const std::string& path) const {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return present(path) && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool SetupEnvironment::inUse(const std::string& path) const {
  if (!present(path)) {
    return false;
  }
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return true;
  }
  CloseHandle(file);
  return false;
}

std::string SetupEnvironment::makeTempName() const {
  char buffer[MAX_PATH + 1] = {};
  // A uniqueness value of 0 makes the system choose the name and create the empty file.
  if (GetTempFileNameA(directories_.temp.c_str(), "~kx", 0, buffer) == 0) {
    return {};
  }
  return buffer;
}

} // namespace setup
