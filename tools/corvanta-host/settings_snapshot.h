#pragma once

// The driver's settings as the registry holds them, to show what a run changed: every value
// under the settings key and its sub-keys, each as readable text.
#include <map>
#include <string>
#include <vector>

// Value name (prefixed "SubKey\" below the settings key) to its text: a DWORD in decimal, a
// string in double quotes, anything else as its bytes in hexadecimal.
using SettingsSnapshot = std::map<std::string, std::string>;

SettingsSnapshot readSettings(const std::string& keyPath);

struct SettingChange {
  std::string name;
  std::string before; // empty: the value did not exist
  std::string after;  // empty: the value is gone
};

// The values that were added, changed or removed, by name.
std::vector<SettingChange> settingChanges(const SettingsSnapshot& before, const SettingsSnapshot& after);
