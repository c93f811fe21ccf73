#pragma once

// Editions of the driver package: which files one copy of the setup installs, the kernel
// driver's device-interface class and a few options, chosen by the key in Setup.id (or, for
// the uninstaller, from its command line) out of a built-in table.
#include <winapi/include/winapi.h>

#include <array>
#include <optional>
#include <span>
#include <string>

namespace setup {

class SetupEnvironment;

struct EditionInfo {
  std::string key; // as read; compared with the table ignoring case
  std::string library;
  int infCount = 0;
  int sysCount = 0;
  std::array<std::string, 5> infNames;
  std::array<std::string, 5> sysNames;
  std::optional<GUID> interfaceClass;
  std::optional<GUID> secondInterfaceClass;
  bool extendedAgreement = false;
  int bitmapId = 129;
  bool noAgreement = false;
  bool rebuildDatabase = true;
  std::string displayName;
};

// One row of the built-in table.
struct EditionRow {
  const char* key;
  const char* displayName;
  const char* library;
  int pairCount; // INF and driver files: 1, or 2 with the shared MME adapter's pair
  const char* infName;
  const char* sysName;
  GUID interfaceClass;
  bool extendedAgreement = false;
  int bitmapId = 129;
  bool noAgreement = false;
  bool rebuildDatabase = true;
};

inline constexpr char kSharedAdapterInf[] = "kxusbmm3.inf";
inline constexpr char kSharedAdapterSys[] = "kxusbmm3.sys";
// The device-interface class of the shared MME adapter.
inline constexpr GUID kSharedAdapterClass = {
    0xD4816B3A, 0x5F2C, 0x4E97, {0x8A, 0x3D, 0x1C, 0x6B, 0x0E, 0x5F, 0x7A, 0x92}};

std::span<const EditionRow> editionTable();
// The ASIO library names of every edition, and one more of the Corvanta product.
std::span<const char* const> libraryFamily();

// Fills `edition` from the row of `key`, or, with an empty key, of the key in Setup.id in the
// program's folder. A failure has shown its error box (entries 25, 26 or 27).
bool loadEdition(SetupEnvironment& environment, const std::string& key, EditionInfo& edition);
// How many of the family's libraries are in the brand folder; ownPresent: the edition's own is.
int countFamilyLibraries(const SetupEnvironment& environment, const EditionInfo& edition, bool& ownPresent);
// The key at the start of Setup.id's text: its leading run of letters, digits and underscores.
std::string leadingKey(std::string_view text);

} // namespace setup
