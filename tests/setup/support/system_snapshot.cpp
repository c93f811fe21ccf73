/*
 * Captures a system as a sorted map from labelled names to contents, and compares two such maps.
 * takeSnapshot walks every file and folder below a folder, then adds registry keys: on Windows
 * only the keys setup and registration write, elsewhere the whole emulated registry plus the raw
 * bytes of its file. Labels are relative to where each walk starts, so snapshots of the same tree
 * taken at different times line up, and differences lists what was removed, changed or added.
 */
#include "system_snapshot.h"

#include "setup_system.h"

#if !defined(_WIN32)
#include <winapi/include/emu/kxemu.h>

#include <fstream>
#include <sstream>
#endif

namespace setuptest {
namespace {

// Labels carry the path below the starting folder, a backslash per level: a file b.txt in
// subfolder a becomes "file a\\b.txt". The archive bit is masked out, so files that differ only in
// it compare equal.
void addFolder(Snapshot& snapshot, const std::string& folder, const std::string& label) {
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") {
      continue;
    }
    const std::string path = folder + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      snapshot["folder " + label + name] = "";
      addFolder(snapshot, path, label + name + "\\");
    } else {
      const DWORD attributes = GetFileAttributesA(path.c_str()) & ~DWORD{FILE_ATTRIBUTE_ARCHIVE};
      snapshot["file " + label + name] = "attributes " + std::to_string(attributes) + ": " + readFile(path);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// A key that cannot be opened adds no entry at all. Each value is stored as its type number and
// its raw bytes up to the size reported; subkey names are collected and the key closed before
// recursing, so at most one handle is open while the walk goes deeper.
void addKey(Snapshot& snapshot, HKEY root, const std::string& path, const std::string& label) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return;
  }
  snapshot["key " + label] = "";
  for (DWORD index = 0;; ++index) {
    char name[16384];
    DWORD nameSize = sizeof name;
    std::string data(65536, '\0');
    DWORD dataSize = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                      &dataSize) != ERROR_SUCCESS) {
      break;
    }
    snapshot["value " + label + "\\" + name] = std::to_string(type) + ": " + data.substr(0, dataSize);
  }
  std::vector<std::string> children;
  char child[MAX_PATH + 1];
  for (DWORD index = 0; RegEnumKeyA(key, index, child, sizeof child) == ERROR_SUCCESS; ++index) {
    children.emplace_back(child);
  }
  RegCloseKey(key);
  for (const std::string& name : children) {
    // An empty path stands for the root key itself, so a child's path there is just its name.
    addKey(snapshot, root, path.empty() ? name : path + "\\" + name, label + "\\" + name);
  }
}

} // namespace

Snapshot takeSnapshot(const std::string& folder) {
  Snapshot snapshot;
  addFolder(snapshot, folder, "");
#if defined(_WIN32)
  // The keys the setup program and the driver's registration write.
  addKey(snapshot, HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO", "HKLM\\SOFTWARE\\ASIO");
  addKey(snapshot, HKEY_CLASSES_ROOT, "CLSID\\{5C3E8A21-7D4B-4F19-A6C2-3B8E9D0F1A64}",
         "HKCR\\CLSID\\corvanta");
  addKey(snapshot, HKEY_LOCAL_MACHINE,
         "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ferrowaveCORVANTA",
         "HKLM\\Uninstall\\ferrowaveCORVANTA");
#else
  // With an empty path each hive is walked whole.
  addKey(snapshot, HKEY_LOCAL_MACHINE, "", "HKLM");
  addKey(snapshot, HKEY_CURRENT_USER, "", "HKCU");
  addKey(snapshot, HKEY_USERS, "", "HKU");
  // The registry file's bytes are compared too, so a change the key walk cannot see still shows as
  // a difference.
  std::ifstream registry(kxemu::systemRoot() + "/registry.reg", std::ios::binary);
  std::ostringstream bytes;
  bytes << registry.rdbuf();
  snapshot["registry file"] = bytes.str();
#endif
  return snapshot;
}

// Walks before for removed and changed names, then after for added ones; as Snapshot is a
// std::map, both passes go in name order. Values longer than 120 characters are cut to 120 plus
// "...", so a 200-byte file shows only its first 120 bytes.
std::vector<std::string> differences(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> lines;
  auto shortened = [](const std::string& text) {
    return text.size() > 120 ? text.substr(0, 120) + "..." : text;
  };
  for (const auto& [name, value] : before) {
    auto it = after.find(name);
    if (it == after.end()) {
      lines.push_back("- " + name + " (gone)");
    } else if (it->second != value) {
      lines.push_back("~ " + name + ": " + shortened(value) + " -> " + shortened(it->second));
    }
  }
  for (const auto& [name, value] : after) {
    if (!before.count(name)) {
      lines.push_back("+ " + name + ": " + shortened(value));
    }
  }
  return lines;
}

} // namespace setuptest
