#pragma once

// The installer's operations after the brand folder: the INF files, the kernel driver files,
// the ASIO library and its registration, and the program's own copy (the future uninstaller).
#include <string>

namespace setup {

class SetupEnvironment;
struct EditionInfo;

// Adds the operations; nothing changes on disk until the list is executed.
void buildInstallList(SetupEnvironment& environment, const EditionInfo& edition,
                      const std::string& programBaseName);

} // namespace setup
