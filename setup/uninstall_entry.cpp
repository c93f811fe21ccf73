/*
 * Keeps the edition's key under the system's uninstall list in HKEY_LOCAL_MACHINE.
 * registerUninstaller opens or creates the key and writes the display name and a command line that
 * runs the brand folder's copy with uninstall switches; deleteUninstallEntry removes the key.
 * programBaseName supplies the running executable's name, which that copy shares. Registry
 * failures return silently.
 */
#include <setup/edition.h>
#include <setup/setup_environment.h>
#include <setup/uninstall_entry.h>
#include <winapi/include/winapi.h>

namespace setup {
namespace {

void setString(HKEY key, const char* name, const std::string& value) {
  // The length given includes the terminating null, as REG_SZ data should.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
}

} // namespace

std::string uninstallEntryName(const EditionInfo& edition) { return "ferrowave" + edition.key; }

std::string uninstallString(const SetupEnvironment& environment, const EditionInfo& edition,
                            const std::string& baseName) {
  // For example, edition key ABC and base name Setup give "<brand folder>\Setup.exe /u /iABC /r"
  // followed by the entry name.
  return environment.resolve(kBrandFolder, baseName) + ".exe /u /i" + edition.key + " /r" +
         uninstallEntryName(edition);
}

void registerUninstaller(const SetupEnvironment& environment, const EditionInfo& edition,
                         const std::string& baseName) {
  HKEY list = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, kUninstallKey, &list) != ERROR_SUCCESS) {
    return;
  }
  const std::string name = uninstallEntryName(edition);
  const REGSAM rights = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
  HKEY entry = nullptr;
  // An existing entry is reused and its values are overwritten. The function gives up only when
  // the entry can neither be opened nor created, and it closes the list key first.
  if (RegOpenKeyExA(list, name.c_str(), 0, rights, &entry) != ERROR_SUCCESS &&
      RegCreateKeyExA(list, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, rights, nullptr, &entry,
                      nullptr) != ERROR_SUCCESS) {
    RegCloseKey(list);
    return;
  }
  setString(entry, "DisplayName", edition.displayName);
  setString(entry, "UninstallString", uninstallString(environment, edition, baseName));
  RegCloseKey(entry);
  RegCloseKey(list);
}

void deleteUninstallEntry(const EditionInfo& edition) {
  HKEY list = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, kUninstallKey, &list) != ERROR_SUCCESS) {
    return;
  }
  // The result is ignored, so an absent entry is not an error.
  RegDeleteKeyA(list, uninstallEntryName(edition).c_str());
  RegCloseKey(list);
}

std::string programBaseName() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A path that fills the whole buffer may be truncated, so it is dropped and the name is empty.
  // Otherwise "C:\Dir\Setup.exe" becomes "Setup.exe" and then "Setup".
  std::string name(path, length < sizeof path ? length : 0);
  const auto slash = name.find_last_of("\\/");
  if (slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos) {
    name.erase(dot);
  }
  return name;
}

} // namespace setup
