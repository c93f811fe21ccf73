/*
 * Reads an INF file through the SetupAPI into a fixed-size InfRecord: the Version lines Class,
 * Provider and DriverVer, the models section named by the Manufacturer line, the setup class, and
 * up to kMaxModels model lines. Every failure becomes one fatal error through the sink, reported
 * after the INF handle is closed.
 */
#include <setup/inf_record.h>
#include <setup/split.h>
#include <setup/status_sink.h>

#include <cstring>
#include <vector>

namespace setup {
namespace {

template <std::size_t N>
bool store(char (&slot)[N], std::string_view text) {
  // One byte must stay free for the terminator, so a 256-byte slot holds at most 255 characters.
  if (text.size() >= N) {
    return false;
  }
  std::memcpy(slot, text.data(), text.size());
  slot[text.size()] = '\0';
  return true;
}

// The text of the first line `key` in `section`, straight into its slot.
template <std::size_t N>
bool readLine(HINF inf, const char* section, const char* key, char (&slot)[N]) {
  INFCONTEXT context{};
  return SetupFindFirstLineA(inf, section, key, &context) &&
         SetupGetLineTextA(&context, nullptr, nullptr, nullptr, slot, N, nullptr);
}

bool lineText(INFCONTEXT& context, std::string& text) {
  DWORD required = 0;
  // The first call only asks for the size, terminator included; a size of zero counts as
  // unreadable.
  if (!SetupGetLineTextA(&context, nullptr, nullptr, nullptr, nullptr, 0, &required) || required == 0) {
    return false;
  }
  std::vector<char> buffer(required);
  if (!SetupGetLineTextA(&context, nullptr, nullptr, nullptr, buffer.data(), required, nullptr)) {
    return false;
  }
  text.assign(buffer.data());
  return true;
}

enum class Outcome { Parsed, Unreadable, TooManyModels };

// One model line: "description = install section, hardware id[, ...]".
bool readModel(INFCONTEXT& context, ModelEntry& model) {
  std::string text;
  if (!lineText(context, text)) {
    return false;
  }
  const auto parts = splitNonEmpty(text, ',');
  // Only the first two fields are kept; any further hardware ids on the line are ignored.
  if (parts.size() < 2 || !store(model.installSection, parts[0]) || !store(model.hardwareId, parts[1])) {
    return false;
  }
  // Field 0 is the line's key, the description; if it cannot be read, it is left empty instead of
  // failing the model.
  if (!SetupGetStringFieldA(&context, 0, model.description, sizeof model.description, nullptr)) {
    model.description[0] = '\0';
  }
  model.found = false;
  model.removed = false;
  return true;
}

Outcome readModels(HINF inf, InfRecord& record) {
  record.modelCount = 0;
  INFCONTEXT context{};
  if (!SetupFindFirstLineA(inf, record.modelsSection, nullptr, &context)) {
    return Outcome::Parsed;
  }
  do {
    // The check comes before reading, so exactly kMaxModels lines fit and one line more reports
    // too many models.
    if (record.modelCount == kMaxModels) {
      return Outcome::TooManyModels;
    }
    if (!readModel(context, record.models[record.modelCount])) {
      return Outcome::Unreadable;
    }
    ++record.modelCount;
  } while (SetupFindNextLine(&context, &context));
  return Outcome::Parsed;
}

Outcome readRecord(HINF inf, const std::string& path, InfRecord& record) {
  INFCONTEXT manufacturer{};
  // The models section name is field 0 of the first Manufacturer line; later manufacturer lines
  // are not read.
  if (!readLine(inf, "Version", "Class", record.classText) ||
      !SetupFindFirstLineA(inf, "Manufacturer", nullptr, &manufacturer) ||
      !SetupGetStringFieldA(&manufacturer, 0, record.modelsSection, sizeof record.modelsSection, nullptr) ||
      !readLine(inf, "Version", "Provider", record.provider) ||
      !readLine(inf, "Version", "DriverVer", record.driverVersion) ||
      !SetupDiGetINFClassA(path.c_str(), &record.classId, record.className, sizeof record.className,
                           nullptr)) {
    return Outcome::Unreadable;
  }
  if (const char* comma = std::strchr(record.driverVersion, ',')) {
    // Moves the text after the first comma to the front, terminator included; memmove is used
    // because source and target overlap, so "x,1.2.3" becomes "1.2.3".
    std::memmove(record.driverVersion, comma + 1, std::strlen(comma + 1) + 1);
  }
  return readModels(inf, record);
}

} // namespace

bool parseInf(const std::string& path, InfRecord& record, SetupDialogSink& sink) {
  // Zeroed first, so a record left by a failure has empty texts and no models.
  std::memset(&record, 0, sizeof record);
  if (!store(record.path, path)) {
    sink.fatalError(FatalError::ProcessingFailed, path);
    return false;
  }
  UINT errorLine = 0;
  const HINF inf = SetupOpenInfFileA(path.c_str(), nullptr, INF_STYLE_WIN4, &errorLine);
  if (inf == INVALID_HANDLE_VALUE) {
    sink.fatalError(FatalError::ProcessingFailed, path);
    return false;
  }
  const Outcome outcome = readRecord(inf, path, record);
  SetupCloseInfFile(inf);
  if (outcome != Outcome::Parsed) {
    sink.fatalError(
        outcome == Outcome::TooManyModels ? FatalError::CorruptFile : FatalError::ProcessingFailed, path);
    return false;
  }
  return true;
}

} // namespace setup
