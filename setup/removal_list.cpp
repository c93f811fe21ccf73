/*
 * Queues the uninstaller's deletions for an edition in a fixed order: driver files, then each INF
 * with its precompiled and OEM copies, then the library's unregistration before the library file
 * itself. The shared adapter's files are left out unless removeShared is set. OEM copies are found
 * by searching the INF folder for oem*.inf files whose text contains the INF's name. Each found
 * copy adds two deletions, its own and its .pnf file's.
 */
#include <setup/edition.h>
#include <setup/file_operation.h>
#include <setup/register_operation.h>
#include <setup/removal_list.h>
#include <setup/setup_environment.h>
#include <winapi/include/winapi.h>

#include <cstring>
#include <vector>

namespace setup {
namespace {

// Size of the read buffer; the last byte is forced to zero, so at most 19999 bytes are searched.
constexpr DWORD kOemTextBytes = 20000;

// Case-insensitive test of the last four characters, e.g. "OEM12.INF" gives ".inf" and matches;
// names shorter than four characters never match.
bool endsWithInf(const std::string& name) {
  if (name.size() < 4) {
    return false;
  }
  std::string extension = name.substr(name.size() - 4);
  for (char& c : extension) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return extension == ".inf";
}

// The first bytes of a file as zero-terminated text.
bool mentions(const std::string& path, const std::string& infName) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  std::vector<char> text(kOemTextBytes, '\0');
  DWORD read = 0;
  // A failed read still closes the handle, and the result is false even if some bytes arrived.
  const bool ok = ReadFile(file, text.data(), kOemTextBytes, &read, nullptr);
  CloseHandle(file);
  // Terminates the text for strstr even when the file fills the whole buffer; a shorter read
  // leaves the zeros from initialisation after the data.
  text[kOemTextBytes - 1] = '\0';
  return ok && std::strstr(text.data(), infName.c_str()) != nullptr;
}

// The system's OEM copies (oem*.inf) whose text names the INF file, with their .pnf files.
void addOemCopies(SetupEnvironment& environment, const std::string& infName) {
  const std::string folder = environment.dirPath(kInfFolder);
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((folder + "\\oem*.inf").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    const std::string name = found.cFileName;
    const std::string path = folder + "\\" + name;
    // Folders, names that fail the extension check and files that do not contain the INF's name
    // are skipped.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !endsWithInf(name) ||
        !mentions(path, infName)) {
      continue;
    }
    environment.add(FileOperation::deletion(kFullPath, path));
    // endsWithInf guarantees at least four characters, so cutting four leaves the base, e.g.
    // "...\\oem3.inf" gives "...\\oem3.pnf".
    environment.add(FileOperation::deletion(kFullPath, path.substr(0, path.size() - 4) + ".pnf"));
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

} // namespace

void buildRemovalList(SetupEnvironment& environment, const EditionInfo& edition, bool removeShared) {
  for (int i = 0; i < edition.sysCount; ++i) {
    const std::string& name = edition.sysNames[i];
    if (removeShared || name != kSharedAdapterSys) {
      environment.add(FileOperation::deletion(kDriversFolder, name));
    }
  }
  for (int i = 0; i < edition.infCount; ++i) {
    const std::string& name = edition.infNames[i];
    if (!removeShared && name == kSharedAdapterInf) {
      continue;
    }
    environment.add(FileOperation::deletion(kInfFolder, name));
    // The precompiled copy shares the INF's base name, e.g. "card.inf" gives "card.pnf".
    environment.add(
        FileOperation::deletion(kInfFolder, name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + ".pnf"));
    environment.add(FileOperation::deletion(kInfFolder, "Other\\ferrowave" + name));
    addOemCopies(environment, name);
  }
  // Queued before the library's deletion, so the library is unregistered while its file is still
  // there; a library already gone counts as unregistered.
  environment.add(std::make_unique<RegisterOperation>(kBrandFolder, edition.library, true));
  environment.add(FileOperation::deletion(kBrandFolder, edition.library));
}

} // namespace setup
