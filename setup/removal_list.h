#pragma once

// The uninstaller's operations: the edition's driver and INF files (with the system's
// precompiled and OEM copies of the INF files), then its ASIO library's registration and file.
namespace setup {

class SetupEnvironment;
struct EditionInfo;

// Adds the operations to the environment's list. Without removeShared the shared MME
// adapter's files and their copies stay.
void buildRemovalList(SetupEnvironment& environment, const EditionInfo& edition, bool removeShared);

} // namespace setup
