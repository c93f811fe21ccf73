// The setup program: the installer's dialog, or with "/u /iKEY /rNAME" the uninstaller's.
#include <setup/command_line.h>
#include <setup/resources/resource_ids.h>
#include <setup/setup_dialog.h>
#include <setup/uninstall_dialog.h>
#include <setup/uninstall_entry.h>

#include <string>

namespace {

std::string argumentText(int argc, char** argv) {
#if defined(_WIN32)
  (void)argc;
  (void)argv;
  return std::string(setup::argumentsOf(GetCommandLineA()));
#else
  // The shell has split the line already: the words joined again are the text after the name.
  std::string text;
  for (int i = 1; i < argc; ++i) {
    text += (i > 1 ? " " : "") + std::string(argv[i]);
  }
  return text;
#endif
}

} // namespace

int main(int argc, char** argv) {
  const setup::CommandLine line = setup::parseCommandLine(argumentText(argc, argv));
  if (line.mode == setup::ProgramMode::Quit) {
    return 0;
  }
  const setup::Directories directories = setup::Directories::ofSystem("ferrowave");
  const std::string baseName = setup::programBaseName();
  bool frontEndDone = true;
  if (line.mode == setup::ProgramMode::Uninstall) {
    auto window = setupui::createDialogWindow(IDD_UNINSTALL);
    setup::UninstallDialog dialog(*window, directories, line.editionKey, baseName);
    frontEndDone = dialog.run();
  } else {
    auto window = setupui::createDialogWindow(IDD_SETUP);
    setup::SetupDialog dialog(*window, directories, baseName);
    frontEndDone = dialog.run();
  }
  // The dialogs' results are not the program's; only a console run whose input gave out says so.
  return frontEndDone ? 0 : 2;
}
