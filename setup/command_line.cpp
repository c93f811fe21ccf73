/*
 * parseCommandLine drops every space, splits the rest at '/' and classifies each token by its
 * first letter. A line with more than kMaxTokens tokens becomes Quit before any token is read.
 * Without u the mode is Setup; u with a key, a name and exactly three tokens gives Uninstall; any
 * other use of u gives Quit. argumentsOf skips the program name and the blanks around it.
 */
#include <setup/command_line.h>
#include <setup/split.h>

#include <vector>

namespace setup {

CommandLine parseCommandLine(std::string_view arguments) {
  std::string text;
  for (char c : arguments) {
    if (c != ' ') {
      text += c;
    }
  }
  const std::vector<std::string_view> tokens = splitNonEmpty(text, '/');

  CommandLine line;
  line.tokenCount = static_cast<int>(tokens.size());
  if (line.tokenCount > kMaxTokens) {
    line.mode = ProgramMode::Quit;
    return line;
  }
  for (std::string_view token : tokens) {
    // Reading token[0] relies on every token from splitNonEmpty being non-empty.
    switch (token[0]) {
    case 'u':
    case 'U':
      line.uninstallSwitch = true;
      break;
    case 'i':
    case 'I':
      // A repeated i token replaces the earlier key: "/ia/ib" gives "b".
      line.editionKey = std::string(token.substr(1));
      break;
    case 'r':
    case 'R':
      line.entryName = std::string(token.substr(1));
      break;
    default:
      break;
    }
  }
  if (!line.uninstallSwitch) {
    line.mode = ProgramMode::Setup;
  } else if (!line.editionKey.empty() && !line.entryName.empty() && line.tokenCount == 3) {
    line.mode = ProgramMode::Uninstall;
  } else {
    line.mode = ProgramMode::Quit;
  }
  return line;
}

std::string_view argumentsOf(std::string_view commandLine) {
  std::size_t i = 0;
  while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) {
    ++i;
  }
  if (i < commandLine.size() && commandLine[i] == '"') {
    const std::size_t close = commandLine.find('"', i + 1);
    // A quote that is never closed makes the whole rest of the line the program name, so there are
    // no arguments.
    i = close == std::string_view::npos ? commandLine.size() : close + 1;
  } else {
    while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t') {
      ++i;
    }
  }
  while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) {
    ++i;
  }
  return commandLine.substr(i);
}

} // namespace setup
