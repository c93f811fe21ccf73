// Program links: the system's own programs in a system root are small text files that name
// the host program to run, so a root stays valid wherever the build or the package lies.
#include <winapi/emu/internal/modules.h>
#include <winapi/emu/internal/programs.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kxemu {
namespace {

// The system's programs a fresh root holds, and the host programs they stand for.
struct SystemProgram {
  const char* file;
  const char* host;
};
constexpr SystemProgram kSystemPrograms[] = {{"Regsvr32.exe", "regsvr32"}};

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Where the system's host programs are looked for: beside the emulation library (where a
// package puts them), beside the running program, then in this build's tools folder.
std::vector<std::string> programFolders() {
  std::vector<std::string> folders;
  Dl_info info{};
  char real[PATH_MAX];
  if (::dladdr(reinterpret_cast<void*>(&writeSystemProgramLinks), &info) && info.dli_fname &&
      ::realpath(info.dli_fname, real)) {
    folders.push_back(folderOf(real));
  }
  folders.push_back(folderOf(mainProgramHostPath()));
#ifdef KX_BUILD_TOOLS_DIR
  folders.emplace_back(KX_BUILD_TOOLS_DIR);
#endif
  return folders;
}

bool plainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") {
    return false;
  }
  for (char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == '_' || c == '-' || c == '.';
    if (!allowed) {
      return false;
    }
  }
  return true;
}

bool executable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string hostExecutable(const std::string& hostFile, DWORD& error) {
  std::ifstream in(hostFile, std::ios::binary);
  std::string line;
  std::getline(in, line);
  const std::string prefix = kProgramLinkPrefix;
  if (line.compare(0, prefix.size(), prefix) != 0) {
    return hostFile;
  }
  std::string name = line.substr(prefix.size());
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) {
    name.pop_back();
  }
  if (plainName(name)) {
    for (const std::string& folder : programFolders()) {
      if (executable(folder + "/" + name)) {
        return folder + "/" + name;
      }
    }
  }
  error = ERROR_FILE_NOT_FOUND;
  return {};
}

void writeSystemProgramLinks(const std::string& system32) {
  for (const SystemProgram& program : kSystemPrograms) {
    std::ofstream out(system32 + "/" + program.file, std::ios::binary);
    out << kProgramLinkPrefix << program.host << "\n";
  }
}

} // namespace kxemu
