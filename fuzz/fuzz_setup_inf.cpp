// Arbitrary bytes as one of the edition's INF files, read the way the setup dialog reads it.
// Every record it accepts must hold zero-terminated texts and no more models than it has slots.
#include <setup/inf_record.h>

#include "setup_fuzz_system.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzzDirectories().program + "\\fuzz.inf";
  writeFuzzFile(path, data, size);
  QuietSink sink;
  auto record = std::make_unique<setup::InfRecord>();
  if (setup::parseInf(path, *record, sink)) {
    if (record->modelCount < 0 || record->modelCount > setup::kMaxModels) {
      std::abort();
    }
    for (int i = 0; i < record->modelCount; ++i) {
      const setup::ModelEntry& model = record->models[i];
      if (std::memchr(model.hardwareId, 0, sizeof model.hardwareId) == nullptr ||
          model.hardwareId[0] == '\0' ||
          std::memchr(model.installSection, 0, sizeof model.installSection) == nullptr ||
          std::memchr(model.description, 0, sizeof model.description) == nullptr) {
        std::abort();
      }
    }
    if (std::memchr(record->driverVersion, 0, sizeof record->driverVersion) == nullptr) {
      std::abort();
    }
  }
  return 0;
}
