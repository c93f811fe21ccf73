#pragma once

// What a system holds, for checking that an undone transaction left it exactly as it was:
// every file below a folder with its attributes and bytes, every folder, and registry keys
// with their values (on Linux the whole emulated registry, also as the bytes of its file).
#include <winapi/include/winapi.h>

#include <map>
#include <string>
#include <vector>

namespace setuptest {

using Snapshot = std::map<std::string, std::string>;

Snapshot takeSnapshot(const std::string& folder);
// The lines that differ between two snapshots ("- before" / "+ after"); empty when equal.
std::vector<std::string> differences(const Snapshot& before, const Snapshot& after);

} // namespace setuptest
