#pragma once

// The edition's entry in the system's list of installed programs, which starts the copy of
// the setup program in the brand folder as the uninstaller.
#include <string>

namespace setup {

class SetupEnvironment;
struct EditionInfo;

inline constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// "ferrowave" and the edition key.
std::string uninstallEntryName(const EditionInfo& edition);
// The brand folder's copy of the program with the uninstall switches, e.g.
// C:\WINDOWS\ferrowave\Setup.exe /u /iUNIVERSAL /rferrowaveUNIVERSAL (not quoted).
std::string uninstallString(const SetupEnvironment& environment, const EditionInfo& edition,
                            const std::string& programBaseName);

// Writes DisplayName and UninstallString; failures are not reported.
void registerUninstaller(const SetupEnvironment& environment, const EditionInfo& edition,
                         const std::string& programBaseName);
// Deletes the entry when the list's key can be opened.
void deleteUninstallEntry(const EditionInfo& edition);

// The running program's file name without its extension ("Setup" for Setup.EXE).
std::string programBaseName();

} // namespace setup
