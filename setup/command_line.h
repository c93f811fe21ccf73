#pragma once

// The setup program's command line: without switches it is the installer; "/u /iKEY /rNAME"
// makes it the uninstaller of the edition KEY.
#include <string>
#include <string_view>

namespace setup {

enum class ProgramMode { Setup, Uninstall, Quit };

struct CommandLine {
  ProgramMode mode = ProgramMode::Setup;
  bool uninstallSwitch = false;
  std::string editionKey;
  std::string entryName;
  int tokenCount = 0;
};

// At most this many tokens; a longer line is refused as a whole (Quit), so that a switch
// beyond the limit can never go unseen.
inline constexpr int kMaxTokens = 10;

// Parses the argument text (everything after the program name): spaces are dropped, the rest
// is split at '/', and each token is classified by its first letter (u, i KEY, r NAME). Any
// length is read in full; nothing is cut.
CommandLine parseCommandLine(std::string_view arguments);

// The argument text of a Windows command line: what follows the program name (quoted or not).
std::string_view argumentsOf(std::string_view commandLine);

} // namespace setup
