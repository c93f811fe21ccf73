// Arbitrary command lines: the program becomes the uninstaller only with the u switch, a key,
// a name and exactly three tokens, and never takes more than ten tokens.
#include <setup/command_line.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const setup::CommandLine line = setup::parseCommandLine(setup::argumentsOf(text));
  if (line.mode == setup::ProgramMode::Uninstall &&
      (!line.uninstallSwitch || line.editionKey.empty() || line.entryName.empty() || line.tokenCount != 3)) {
    std::abort();
  }
  if (line.tokenCount > setup::kMaxTokens && line.mode != setup::ProgramMode::Quit) {
    std::abort();
  }
  if (line.editionKey.find_first_of(" /") != std::string::npos) {
    std::abort();
  }
  return 0;
}
