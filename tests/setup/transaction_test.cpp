// All or nothing: a failure at any operation of the install or the removal list, once the
// list is undone, leaves the system exactly as it was (files with their bytes and attributes,
// folders, the registry).
#include <setup/edition.h>
#include <setup/folder_operation.h>
#include <setup/install_list.h>
#include <setup/removal_list.h>

#include "support/setup_system.h"
#include "support/system_snapshot.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace setup;
using setuptest::writeFile;

// Each enumerator is one way to make the install list fail; the switch in LeaveTheSystemAsItWas
// sets it up before the snapshot is taken.
enum class Inject {
  BrandFolderExists,
  ReadOnlyInf,
  InfInUse,
  MissingSys,
  FolderInPlaceOfSys,
  MissingLibrary,
  MissingTool,
  LibraryFailsToRegister,
  MissingProgram,
};

// name also becomes the test name's suffix through the instantiation's name generator.
struct InstallCase {
  const char* name;
  Inject inject;
  const char* errorStart; // the failing operation's message begins so
};

// Each test starts from a system already in use, and everything SetUp puts there must survive an
// undone transaction.
class Transactions : public setuptest::SetupSystem {
protected:
  void SetUp() override {
    SetupSystem::SetUp();
    layOutPackage();
    // A system in use: another ASIO driver's key, an older copy of the INF, a foreign INF.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO\\Another driver", &key), ERROR_SUCCESS);
    // The size 8 counts the terminating null of "Another".
    RegSetValueExA(key, "Description", 0, REG_SZ, reinterpret_cast<const BYTE*>("Another"), 8);
    RegCloseKey(key);
    writeFile(directories().inf + "\\corvanta.inf", "; an older corvanta.inf\n");
    writeFile(directories().inf + "\\foreign.inf", "; somebody else's\n");
    // The read-only attribute becomes part of every snapshot, so any change to it shows as a
    // difference.
    SetFileAttributesA((directories().inf + "\\foreign.inf").c_str(), FILE_ATTRIBUTE_READONLY);
  }
  void TearDown() override {
    // The key is deleted here because on Windows the real registry is not part of the folder tree
    // the base TearDown removes.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO\\Another driver");
    SetupSystem::TearDown();
  }

  // A failed load is recorded as a test failure, but the test goes on with whatever the edition
  // holds.
  EditionInfo corvanta() {
    EditionInfo edition;
    SetupEnvironment environment(sink_, directories());
    EXPECT_TRUE(loadEdition(environment, "CORVANTA", edition));
    return edition;
  }

  // Runs the installer's list in `directories`: true when it stood.
  bool install(const Directories& where) {
    // where is passed through so a case can point the environment at other folders, as MissingTool
    // does with the system folder.
    SetupEnvironment environment(sink_, where);
    environment.add(std::make_unique<FolderOperation>(kFullPath, where.brand, true));
    buildInstallList(environment, corvanta(), "setup");
    // On failure the list is undone here, so callers compare the system with their snapshot right
    // afterwards.
    if (environment.executeAll()) {
      return true;
    }
    environment.undoAll();
    return false;
  }

  bool uninstall(bool removeShared) {
    SetupEnvironment environment(sink_, directories());
    buildRemovalList(environment, corvanta(), removeShared);
    if (environment.executeAll()) {
      return true;
    }
    environment.undoAll();
    return false;
  }

  // Each differing line is its own non-fatal failure, so one run reports every change at once.
  void expectUnchanged(const setuptest::Snapshot& before) {
    const auto lines = setuptest::differences(before, setuptest::takeSnapshot(base()));
    for (const std::string& line : lines) {
      ADD_FAILURE() << line;
    }
  }

  setuptest::RecordingSink sink_;
};

class InstallFailures : public Transactions, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallFailures, LeaveTheSystemAsItWas) {
  // A copy, so MissingTool can change the system folder for this run without changing the
  // fixture's Directories.
  Directories where = directories();
  HANDLE held = INVALID_HANDLE_VALUE;
  const std::string& inf = directories().inf;
  switch (GetParam().inject) {
  case Inject::BrandFolderExists:
    setuptest::makeFolder(directories().brand);
    writeFile(directories().brand + "\\notes.txt", "kept");
    // With setup.exe gone the install cannot complete, and the folder with notes.txt, present
    // before it began, must survive the undo.
    DeleteFileA((package() + "\\setup.exe").c_str());
    break;
  case Inject::ReadOnlyInf:
    SetFileAttributesA((inf + "\\corvanta.inf").c_str(), FILE_ATTRIBUTE_READONLY);
    break;
  case Inject::InfInUse:
    writeFile(inf + "\\kxusbmm3.inf", "; in use");
    break;
  case Inject::MissingSys:
    DeleteFileA((package() + "\\corvanta.sys").c_str());
    break;
  case Inject::FolderInPlaceOfSys:
    // A folder with the .sys file's name in the drivers folder makes the copy there fail with
    // "Error while copying ".
    setuptest::makeFolder(directories().drivers + "\\kxusbmm3.sys");
    break;
  case Inject::MissingLibrary:
    DeleteFileA((package() + "\\corvanta.dll").c_str());
    break;
  case Inject::MissingTool:
    where.system = directories().windows + "\\nosystem";
    break;
  case Inject::LibraryFailsToRegister:
    // The library file exists but holds text, so registering it fails.
    writeFile(package() + "\\corvanta.dll", "not a library");
    break;
  case Inject::MissingProgram:
    DeleteFileA((package() + "\\setup.exe").c_str());
    break;
  }
  // The snapshot is taken after the injection, so the injected state itself is what undo must
  // restore.
  const setuptest::Snapshot before = setuptest::takeSnapshot(base());
  if (GetParam().inject == Inject::InfInUse) {
    // The handle shares reading only, so writing or deleting the file fails while it is held.
    held = CreateFileA((inf + "\\kxusbmm3.inf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
  }
  EXPECT_FALSE(install(where));
  if (held != INVALID_HANDLE_VALUE) {
    CloseHandle(held);
  }
  // Exactly one error: the failing operation's, with none reported while undoing.
  ASSERT_EQ(sink_.errors.size(), 1u);
  // rfind from position 0 can only match at the start, so it returns 0 exactly when the message
  // begins with errorStart.
  EXPECT_EQ(sink_.errors[0].rfind(GetParam().errorStart, 0), 0u) << sink_.errors[0];
  expectUnchanged(before);
}

INSTANTIATE_TEST_SUITE_P(
    Setup, InstallFailures,
    ::testing::Values(InstallCase{"BrandFolderExists", Inject::BrandFolderExists, "The file "},
                      InstallCase{"ReadOnlyInf", Inject::ReadOnlyInf, "The file "},
                      InstallCase{"InfInUse", Inject::InfInUse, "The file "},
                      InstallCase{"MissingSys", Inject::MissingSys, "The file "},
                      InstallCase{"FolderInPlaceOfSys", Inject::FolderInPlaceOfSys, "Error while copying "},
                      InstallCase{"MissingLibrary", Inject::MissingLibrary, "The file "},
                      InstallCase{"MissingTool", Inject::MissingTool, "The Register-Server application "},
                      InstallCase{"LibraryFailsToRegister", Inject::LibraryFailsToRegister,
                                  "Registering Server\n"},
                      InstallCase{"MissingProgram", Inject::MissingProgram, "The file "}),
    [](const ::testing::TestParamInfo<InstallCase>& param) { return param.param.name; });

TEST_F(Transactions, InstallsEverythingAndCanUndoItAll) {
  const setuptest::Snapshot before = setuptest::takeSnapshot(base());
  {
    SetupEnvironment environment(sink_, directories());
    environment.add(std::make_unique<FolderOperation>(kFullPath, directories().brand, true));
    buildInstallList(environment, corvanta(), "setup");
    // Eight operations are the brand folder plus seven from the install list, so this fails if the
    // list gains or loses one.
    EXPECT_EQ(environment.operationCount(), 8u);
    ASSERT_TRUE(environment.executeAll());
    for (const std::string& file :
         {directories().inf + "\\corvanta.inf", directories().inf + "\\kxusbmm3.inf",
          directories().drivers + "\\corvanta.sys", directories().drivers + "\\kxusbmm3.sys",
          directories().brand + "\\corvanta.dll", directories().brand + "\\setup.exe"}) {
      EXPECT_TRUE(setuptest::fileExists(file)) << file;
    }
    // The older INF written in SetUp must have been replaced by the package's copy.
    EXPECT_EQ(setuptest::readFile(directories().inf + "\\corvanta.inf"),
              setuptest::readFile(package() + "\\corvanta.inf"));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO\\Corvanta ASIO driver", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // Undo runs inside the scope, before the environment is destroyed, and must remove every file
    // and key checked above.
    environment.undoAll();
  }
  EXPECT_TRUE(sink_.errors.empty());
  expectUnchanged(before);
}

struct RemovalCase {
  const char* name;
  // Unlike InstallCase the injection is a function; it may store an open handle in its second
  // argument, which the test closes after the uninstall.
  std::function<void(const Directories&, HANDLE&)> inject;
  const char* errorStart;
};

class RemovalFailures : public Transactions, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalFailures, LeaveTheInstallationAsItWas) {
  // The install must stand first; the snapshot follows the injection, so a failed removal must
  // leave the installation with the injected changes intact.
  ASSERT_TRUE(install(directories()));
  HANDLE held = INVALID_HANDLE_VALUE;
  GetParam().inject(directories(), held);
  const setuptest::Snapshot injected = setuptest::takeSnapshot(base());
  EXPECT_FALSE(uninstall(true));
  if (held != INVALID_HANDLE_VALUE) {
    CloseHandle(held);
  }
  ASSERT_EQ(sink_.errors.size(), 1u);
  EXPECT_EQ(sink_.errors[0].rfind(GetParam().errorStart, 0), 0u) << sink_.errors[0];
  expectUnchanged(injected);
}

INSTANTIATE_TEST_SUITE_P(
    Setup, RemovalFailures,
    ::testing::Values(RemovalCase{"DriverInUse",
                                  [](const Directories& d, HANDLE& held) {
                                    // Held with read sharing only, so the removal cannot delete
                                    // the driver file while this handle is open.
                                    held = CreateFileA((d.drivers + "\\kxusbmm3.sys").c_str(), GENERIC_READ,
                                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr);
                                  },
                                  "The file "},
                      RemovalCase{"ReadOnlyPrecompiledInf",
                                  [](const Directories& d, HANDLE&) {
                                    // A read-only file next to the installed INF, which the
                                    // removal then fails to delete.
                                    writeFile(d.inf + "\\kxusbmm3.pnf", "precompiled");
                                    SetFileAttributesA((d.inf + "\\kxusbmm3.pnf").c_str(),
                                                       FILE_ATTRIBUTE_READONLY);
                                  },
                                  "The file "},
                      RemovalCase{"LibraryInUse",
                                  [](const Directories& d, HANDLE& held) {
                                    held = CreateFileA((d.brand + "\\corvanta.dll").c_str(), GENERIC_READ,
                                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr);
                                  },
                                  "The file "}),
    [](const ::testing::TestParamInfo<RemovalCase>& param) { return param.param.name; });

} // namespace
