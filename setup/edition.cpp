/*
 * loadEdition takes the given key, or the leading key of Setup.id in the program folder, and
 * copies the first editionTable row whose key matches it, ignoring ASCII case. Each failure shows
 * a message through the environment's sink and returns false. countFamilyLibraries counts how many
 * libraries of libraryFamily exist in the brand folder. Separately, it reports whether the
 * edition's own library exists there.
 */
#include <setup/edition.h>
#include <setup/setup_environment.h>
#include <setup/texts.h>

namespace setup {
namespace {

// Bytes past this count are never read; only the leading key matters.
constexpr DWORD kMaxSetupIdBytes = 1023;

bool isKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Only ASCII letters are folded; every other byte is compared unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) {
      return false;
    }
  }
  return true;
}

// Reads at most kMaxSetupIdBytes of the file; false when it cannot be opened or read.
bool readSetupId(const std::string& path, std::string& text) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  char buffer[kMaxSetupIdBytes];
  DWORD read = 0;
  // A single ReadFile call, so a short read is taken as the whole text.
  const bool ok = ReadFile(file, buffer, kMaxSetupIdBytes, &read, nullptr);
  CloseHandle(file);
  if (ok) {
    // On failure the text is left unchanged.
    text.assign(buffer, read);
  }
  return ok;
}

void applyRow(const EditionRow& row, const std::string& key, EditionInfo& edition) {
  edition.key = key;
  edition.displayName = row.displayName;
  edition.library = row.library;
  // Both counts come from pairCount, and the second slot holds the shared adapter pair only when
  // pairCount is 2.
  edition.infCount = row.pairCount;
  edition.sysCount = row.pairCount;
  // Clearing first keeps names from an earlier load out of slots this row does not set.
  edition.infNames = {};
  edition.sysNames = {};
  edition.infNames[0] = row.infName;
  edition.sysNames[0] = row.sysName;
  if (row.pairCount == 2) {
    edition.infNames[1] = kSharedAdapterInf;
    edition.sysNames[1] = kSharedAdapterSys;
  }
  edition.interfaceClass = row.interfaceClass;
  edition.extendedAgreement = row.extendedAgreement;
  edition.bitmapId = row.bitmapId;
  edition.noAgreement = row.noAgreement;
  edition.rebuildDatabase = row.rebuildDatabase;
}

} // namespace

// Returns the longest prefix of letters, digits and underscores: "Pro_2 x\r\n" gives "Pro_2".
std::string leadingKey(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && isKeyCharacter(text[length])) {
    ++length;
  }
  return std::string(text.substr(0, length));
}

bool loadEdition(SetupEnvironment& environment, const std::string& key, EditionInfo& edition) {
  // Reset before any early return, so a failed load keeps no classes from before. applyRow never
  // sets the second class, so it stays empty.
  edition.interfaceClass.reset();
  edition.secondInterfaceClass.reset();
  std::string wanted = key;
  if (wanted.empty()) {
    const std::string path = environment.resolve(kProgramFolder, "Setup.id");
    if (!environment.present(path)) {
      environment.sink().showError(text::load(text::kSetupIdMissing));
      return false;
    }
    std::string content;
    if (!readSetupId(path, content)) {
      environment.sink().showError(text::load(text::kSetupIdUnreadable));
      return false;
    }
    wanted = leadingKey(content);
  }
  // applyRow overwrites all three fields, so these values remain only when no row matches.
  edition.bitmapId = 129;
  edition.noAgreement = false;
  edition.rebuildDatabase = true;
  for (const EditionRow& row : editionTable()) {
    if (equalIgnoringCase(wanted, row.key)) {
      // The stored key keeps the case it was given in, not the row's case.
      applyRow(row, wanted, edition);
      return true;
    }
  }
  environment.sink().showError(text::load(text::kSetupIdCorrupted));
  return false;
}

int countFamilyLibraries(const SetupEnvironment& environment, const EditionInfo& edition, bool& ownPresent) {
  // ownPresent is found separately; the edition's own library adds to the count only if it is also
  // listed in libraryFamily.
  ownPresent = environment.exists(environment.resolve(kBrandFolder, edition.library));
  int count = 0;
  for (const char* library : libraryFamily()) {
    if (environment.exists(environment.resolve(kBrandFolder, library))) {
      ++count;
    }
  }
  return count;
}

} // namespace setup
