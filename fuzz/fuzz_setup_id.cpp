// Arbitrary bytes as Setup.id: the edition is one of the table's rows or none, and a key
// that loads matches its row ignoring case.
#include <setup/edition.h>

#include "setup_fuzz_system.h"

#include <strings.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  writeFuzzFile(fuzzDirectories().program + "\\Setup.id", data, size);
  QuietSink sink;
  setup::SetupEnvironment environment(sink, fuzzDirectories());
  setup::EditionInfo edition;
  if (setup::loadEdition(environment, std::string(), edition)) {
    bool known = false;
    for (const setup::EditionRow& row : setup::editionTable()) {
      known = known || strcasecmp(row.key, edition.key.c_str()) == 0;
    }
    if (!known || edition.infCount < 1 || edition.infCount > 2 || edition.library.empty()) {
      std::abort();
    }
  }
  return 0;
}
