/*
 * Decides and prepares the host directory that holds the emulated system. resolveLocked picks the
 * root from setSystemRoot, else KX_SYSTEM_ROOT, else defaultSystemRoot; it makes the path
 * absolute, creates the standard folders and caches the canonical path. rootDirectory and
 * driveDirectory read that cache under the mutex. setSystemRoot clears the cache and bumps an
 * epoch counter so callers can notice that the root changed.
 */
#include <winapi/emu/internal/programs.h>
#include <winapi/emu/internal/root.h>
#include <winapi/include/emu/kxemu.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kxemu {
namespace {

struct RootState {
  std::mutex mutex;
  std::string chosen; // by setSystemRoot
  std::string resolved;
  bool ready = false;
  // Starts at 1 and goes up by one on each setSystemRoot.
  std::atomic<unsigned> epoch{1};
};

RootState& state() {
  static RootState* instance = new RootState;
  return *instance;
}

// Creates each prefix that ends before a '/', then the whole path, ignoring failures such as a
// folder that already exists. For example, "/a/b" makes "/a" and then "/a/b"; the search starts at
// 1 so a leading '/' gives no empty prefix.
void makeDirectories(const std::string& path) {
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (!partial.empty()) {
      ::mkdir(partial.c_str(), 0777);
    }
  }
}

// Falls back from HOME to the password entry, then to "/tmp".
std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) {
    return home;
  }
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    return pw->pw_dir;
  }
  return "/tmp";
}

// A relative path is joined to the working directory; if that cannot be read, the path comes back
// unchanged.
std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') {
    return path;
  }
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd)) {
    return std::string(cwd) + "/" + path;
  }
  return path;
}

// The folders every root has; a new System32 gets the links of the system's programs (a
// program deleted later stays deleted, as on Windows).
void createTree(const std::string& root) {
  struct stat st {};
  const std::string system32 = root + "/drive_c/WINDOWS/System32";
  // Checked before the folders are made, since making them creates System32.
  const bool fresh = ::stat(system32.c_str(), &st) != 0;
  const char* folders[] = {"drive_c/WINDOWS/System32/drivers", "drive_c/WINDOWS/inf", "drive_c/WINDOWS/Temp",
                           "drive_c/Program Files"};
  for (const char* folder : folders) {
    makeDirectories(root + "/" + folder);
  }
  if (fresh) {
    writeSystemProgramLinks(system32);
  }
}

// Called with the state's mutex held.
const std::string& resolveLocked(RootState& s) {
  if (!s.ready) {
    std::string root = s.chosen;
    if (root.empty()) {
      if (const char* env = std::getenv("KX_SYSTEM_ROOT"); env && *env) {
        root = env;
      } else {
        root = defaultSystemRoot();
      }
    }
    root = absolute(root);
    // Trailing slashes are trimmed, but "/" alone stays.
    while (root.size() > 1 && root.back() == '/') {
      root.pop_back();
    }
    createTree(root);
    char real[PATH_MAX];
    // realpath resolves links and dots; on failure the unresolved path is kept.
    s.resolved = ::realpath(root.c_str(), real) ? std::string(real) : root;
    s.ready = true;
  }
  return s.resolved;
}

} // namespace

std::string defaultSystemRoot() {
  std::string base;
  // XDG_STATE_HOME is used only when it is an absolute path.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    base = homeDirectory() + "/.local/state";
  }
  return base + "/corvanta/root";
}

void setSystemRoot(const std::string& hostDirectory) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.chosen = hostDirectory;
  // Clearing ready and resolving at once means the new tree is created now, and the epoch bump
  // tells callers that the root changed.
  s.ready = false;
  s.epoch.fetch_add(1);
  resolveLocked(s);
}

std::string systemRoot() { return rootDirectory(); }

std::string rootDirectory() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return resolveLocked(s);
}

unsigned rootEpoch() { return state().epoch.load(); }

std::string driveDirectory(char letter) {
  // Only A-Z are lowered, so 'C' and 'c' both give "drive_c".
  const char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
  return rootDirectory() + "/drive_" + lower;
}

} // namespace kxemu
