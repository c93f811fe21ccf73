/*
 * Copies a registry key and all its sub-keys into a flat map from value path to text, and compares
 * two such maps. readSettings starts the recursive readKey under HKEY_LOCAL_MACHINE, valueText
 * renders each value, and settingChanges yields the added, changed and removed entries, sorted by
 * name.
 */
#include "settings_snapshot.h"

#include <winapi/include/winapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

std::string valueText(DWORD type, const std::vector<BYTE>& data, DWORD size) {
  // A four-byte DWORD is assembled little-endian; for example, bytes 10 27 00 00 in hex give
  // 10000. A DWORD of any other size falls through to hex.
  if (type == REG_DWORD && size == 4) {
    const std::uint32_t value =
        static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
        static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    return std::to_string(value);
  }
  if (type == REG_SZ) {
    // Trailing NULs stored with the string are dropped so they do not show inside the quotes,
    // while embedded ones stay.
    std::string text(data.begin(), data.begin() + size);
    while (!text.empty() && text.back() == '\0') {
      text.pop_back();
    }
    return "\"" + text + "\"";
  }
  std::string hex = "hex:";
  for (DWORD i = 0; i < size; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x", data[i]);
    hex += pair;
  }
  return hex;
}

void readKey(HKEY parent, const std::string& path, const std::string& prefix, SettingsSnapshot& snapshot) {
  HKEY key = nullptr;
  // A key that cannot be opened adds nothing, so an absent settings key yields an empty snapshot.
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return;
  }
  // One 64 KiB buffer is reused for every value. Enumeration stops at the first call that does not
  // succeed, so any values after that point are not read.
  std::vector<BYTE> data(65536);
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD nameSize = sizeof name;
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
      break;
    }
    snapshot[prefix + name] = valueText(type, data, size);
  }
  // Sub-key names are collected first and read only after their enumeration ends, so the recursive
  // opens do not interleave with enumerating this key.
  std::vector<std::string> subKeys;
  char subKey[256];
  for (DWORD index = 0; RegEnumKeyA(key, index, subKey, sizeof subKey) == ERROR_SUCCESS; ++index) {
    subKeys.emplace_back(subKey);
  }
  for (const std::string& name : subKeys) {
    readKey(key, name, prefix + name + "\\", snapshot);
  }
  RegCloseKey(key);
}

} // namespace

SettingsSnapshot readSettings(const std::string& keyPath) {
  SettingsSnapshot snapshot;
  readKey(HKEY_LOCAL_MACHINE, keyPath, "", snapshot);
  return snapshot;
}

std::vector<SettingChange> settingChanges(const SettingsSnapshot& before, const SettingsSnapshot& after) {
  std::vector<SettingChange> changes;
  // A value present in both maps with the same text is no change. A value found only in after gets
  // an empty before.
  for (const auto& [name, text] : after) {
    const auto old = before.find(name);
    if (old == before.end() || old->second != text) {
      changes.push_back({name, old == before.end() ? std::string() : old->second, text});
    }
  }
  for (const auto& [name, text] : before) {
    if (after.find(name) == after.end()) {
      changes.push_back({name, text, std::string()});
    }
  }
  // Changed or added entries and removed entries come from two separate passes, so sorting on name
  // merges them into one ordered list.
  std::sort(changes.begin(), changes.end(),
            [](const SettingChange& a, const SettingChange& b) { return a.name < b.name; });
  return changes;
}
