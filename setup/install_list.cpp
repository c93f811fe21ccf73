/*
 * Queues, in this order, a copy of each INF file to the INF folder, each driver file to the
 * drivers folder, the ASIO library to the brand folder, its registration, and the program itself,
 * all taken from the program folder.
 */
#include <setup/edition.h>
#include <setup/file_operation.h>
#include <setup/install_list.h>
#include <setup/register_operation.h>
#include <setup/setup_environment.h>

namespace setup {

void buildInstallList(SetupEnvironment& environment, const EditionInfo& edition,
                      const std::string& programBaseName) {
  for (int i = 0; i < edition.infCount; ++i) {
    environment.add(std::make_unique<FileOperation>(kProgramFolder, edition.infNames[i], kInfFolder,
                                                    edition.infNames[i]));
  }
  for (int i = 0; i < edition.sysCount; ++i) {
    environment.add(std::make_unique<FileOperation>(kProgramFolder, edition.sysNames[i], kDriversFolder,
                                                    edition.sysNames[i]));
  }
  environment.add(
      std::make_unique<FileOperation>(kProgramFolder, edition.library, kBrandFolder, edition.library));
  // The registration follows the library's copy because it names the file in the brand folder.
  environment.add(std::make_unique<RegisterOperation>(kBrandFolder, edition.library, false));
  const std::string program = programBaseName + ".exe";
  environment.add(std::make_unique<FileOperation>(kProgramFolder, program, kBrandFolder, program));
}

} // namespace setup
