// The undoable operations one by one: what each changes, what its failure says, and what
// its undo and its end leave behind.
#include <setup/file_operation.h>
#include <setup/folder_operation.h>
#include <setup/register_operation.h>

#include "support/setup_system.h"

#include <gtest/gtest.h>

namespace {

using namespace setup;
using setuptest::fileExists;
using setuptest::folderExists;
using setuptest::readFile;
using setuptest::writeFile;

// environment_ is made only after the base SetUp has prepared the directories. It is destroyed
// before the base TearDown, so it is gone before the base fixture tears down.
class Operations : public setuptest::SetupSystem {
protected:
  void SetUp() override {
    SetupSystem::SetUp();
    environment_ = std::make_unique<SetupEnvironment>(sink_, directories());
  }
  void TearDown() override {
    environment_.reset();
    SetupSystem::TearDown();
  }
  std::string inPackage(const char* name) const { return package() + "\\" + name; }
  std::string inInf(const char* name) const { return directories().inf + "\\" + name; }
  // How many ~kx files the temporary folder holds.
  int tempFiles() const {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((directories().temp + "\\~kx*").c_str(), &found);
    // FindFirstFileA fails when nothing matches, which here means a count of 0.
    if (search == INVALID_HANDLE_VALUE) {
      return 0;
    }
    int count = 0;
    do {
      ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
  }

  setuptest::RecordingSink sink_;
  std::unique_ptr<SetupEnvironment> environment_;
};

// Each folder kind is joined to the file name. kFullPath, kNoFolder and an unknown kind such as 42
// all return the name unchanged. add rejects a null operation.
TEST_F(Operations, DirectoryKindsResolve) {
  EXPECT_EQ(environment_->resolve(kBrandFolder, "a.dll"), directories().windows + "\\ferrowave\\a.dll");
  EXPECT_EQ(environment_->resolve(kInfFolder, "a.inf"), directories().windows + "\\inf\\a.inf");
  EXPECT_EQ(environment_->resolve(kDriversFolder, "a.sys"),
            directories().windows + "\\System32\\Drivers\\a.sys");
  EXPECT_EQ(environment_->resolve(kProgramFolder, "Setup.id"), package() + "\\Setup.id");
  EXPECT_EQ(environment_->resolve(kFullPath, "X:\\a"), "X:\\a");
  EXPECT_EQ(environment_->resolve(kNoFolder, "a"), "a");
  EXPECT_EQ(environment_->resolve(42, "a"), "a");
  EXPECT_FALSE(environment_->add(nullptr));
}

// The destination did not exist before the copy, so undoing it deletes the file instead of
// restoring anything.
TEST_F(Operations, CopyPutsTheFileInPlaceAndUndoTakesItAway) {
  writeFile(inPackage("a.inf"), "new");
  FileOperation copy(kProgramFolder, "a.inf", kInfFolder, "a.inf");
  ASSERT_TRUE(copy.perform(*environment_));
  EXPECT_EQ(sink_.statuses.back(), "Copy file a.inf");
  EXPECT_EQ(readFile(inInf("a.inf")), "new");
  copy.revert(*environment_);
  EXPECT_FALSE(fileExists(inInf("a.inf")));
  EXPECT_TRUE(sink_.errors.empty());
}

// The braces end the operation's lifetime inside the test. While it lives, the old file is kept as
// one ~kx backup that revert puts back. Once it is destroyed, no backup remains.
TEST_F(Operations, UndoneCopyBringsBackWhatWasThere) {
  writeFile(inPackage("a.inf"), "new");
  writeFile(inInf("a.inf"), "old");
  {
    FileOperation copy(kProgramFolder, "a.inf", kInfFolder, "a.inf");
    ASSERT_TRUE(copy.perform(*environment_));
    EXPECT_EQ(readFile(inInf("a.inf")), "new");
    EXPECT_EQ(tempFiles(), 1); // the backup
    copy.revert(*environment_);
    EXPECT_EQ(readFile(inInf("a.inf")), "old");
  }
  EXPECT_EQ(tempFiles(), 0);
}

// Here nothing is reverted, so destroying the operation keeps the new file and discards the
// backup.
TEST_F(Operations, CopyThatStoodDropsItsBackupAtTheEnd) {
  writeFile(inPackage("a.inf"), "new");
  writeFile(inInf("a.inf"), "old");
  {
    FileOperation copy(kProgramFolder, "a.inf", kInfFolder, "a.inf");
    ASSERT_TRUE(copy.perform(*environment_));
    EXPECT_EQ(tempFiles(), 1);
  }
  EXPECT_EQ(readFile(inInf("a.inf")), "new");
  EXPECT_EQ(tempFiles(), 0);
}

// Each of the four failures below adds exactly one error, and the total is checked near the end.
TEST_F(Operations, CopyFailuresNameTheirFile) {
  // A missing source.
  FileOperation missing(kProgramFolder, "none.inf", kInfFolder, "none.inf");
  EXPECT_FALSE(missing.perform(*environment_));
  ASSERT_EQ(sink_.errors.size(), 1u);
  EXPECT_EQ(sink_.errors[0], "The file " + inPackage("none.inf") + " does not exist.");

  // A read-only destination: refused before anything is copied.
  writeFile(inPackage("a.inf"), "new");
  writeFile(inInf("a.inf"), "old");
  SetFileAttributesA(inInf("a.inf").c_str(), FILE_ATTRIBUTE_READONLY);
  FileOperation readOnly(kProgramFolder, "a.inf", kInfFolder, "a.inf");
  EXPECT_FALSE(readOnly.perform(*environment_));
  EXPECT_EQ(sink_.errors.back(), "The file " + inInf("a.inf") + " is write protected.");
  EXPECT_EQ(readFile(inInf("a.inf")), "old");
  EXPECT_NE(GetFileAttributesA(inInf("a.inf").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  SetFileAttributesA(inInf("a.inf").c_str(), FILE_ATTRIBUTE_NORMAL);

  // A destination another program holds open.
  const HANDLE held = CreateFileA(inInf("a.inf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  FileOperation inUse(kProgramFolder, "a.inf", kInfFolder, "a.inf");
  EXPECT_FALSE(inUse.perform(*environment_));
  CloseHandle(held);
  EXPECT_EQ(sink_.errors.back(), "The file " + inInf("a.inf") + " is currently used by another application.");
  EXPECT_EQ(readFile(inInf("a.inf")), "old");

  // A copy that fails: a folder stands where the file would go.
  setuptest::makeFolder(inInf("b.inf"));
  writeFile(inPackage("b.inf"), "new");
  FileOperation blocked(kProgramFolder, "b.inf", kInfFolder, "b.inf");
  EXPECT_FALSE(blocked.perform(*environment_));
  EXPECT_EQ(sink_.errors.back(), "Error while copying " + inPackage("b.inf") + " to " + inInf("b.inf") + ".");
  EXPECT_EQ(sink_.errors.size(), 4u);
  EXPECT_EQ(tempFiles(), 0);
}

// A deletion moves the file into the temporary folder. revert moves it back, and a second perform
// moves it aside again. When the operation is destroyed at the closing brace, the moved-aside copy
// is deleted for good.
TEST_F(Operations, DeletionMovesAsideUntilTheEnd) {
  writeFile(inInf("a.inf"), "installed");
  {
    auto deletion = FileOperation::deletion(kInfFolder, "a.inf");
    ASSERT_TRUE(deletion->perform(*environment_));
    EXPECT_EQ(sink_.statuses.back(), "Delete file a.inf.");
    EXPECT_FALSE(fileExists(inInf("a.inf")));
    EXPECT_EQ(tempFiles(), 1);
    deletion->revert(*environment_);
    EXPECT_EQ(readFile(inInf("a.inf")), "installed");
    ASSERT_TRUE(deletion->perform(*environment_));
  }
  // The transaction stood: the moved-aside file goes for good.
  EXPECT_FALSE(fileExists(inInf("a.inf")));
  EXPECT_EQ(tempFiles(), 0);
}

// Deleting a file that is absent is a success, and undoing it creates nothing.
TEST_F(Operations, DeletionOfAMissingFileSucceeds) {
  auto deletion = FileOperation::deletion(kInfFolder, "none.inf");
  EXPECT_TRUE(deletion->perform(*environment_));
  deletion->revert(*environment_);
  EXPECT_FALSE(fileExists(inInf("none.inf")));
  EXPECT_TRUE(sink_.errors.empty());
}

// A failed deletion moves nothing aside, which the final count of 0 confirms.
TEST_F(Operations, DeletionFailuresNameTheirFile) {
  writeFile(inInf("a.inf"), "installed");
  SetFileAttributesA(inInf("a.inf").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(FileOperation::deletion(kInfFolder, "a.inf")->perform(*environment_));
  EXPECT_EQ(sink_.errors.back(), "The file " + inInf("a.inf") + " is write protected.");
  SetFileAttributesA(inInf("a.inf").c_str(), FILE_ATTRIBUTE_NORMAL);

  // Held open, even without read sharing: in use, not missing.
  const HANDLE held = CreateFileA(inInf("a.inf").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FileOperation::deletion(kInfFolder, "a.inf")->perform(*environment_));
  CloseHandle(held);
  EXPECT_EQ(sink_.errors.back(), "The file " + inInf("a.inf") + " is currently used by another application.");
  EXPECT_EQ(readFile(inInf("a.inf")), "installed");
  EXPECT_EQ(tempFiles(), 0);
}

TEST_F(Operations, FolderCreationAndItsUndo) {
  const std::string folder = directories().windows + "\\newfolder";
  // With false, the folder must not exist yet. revert removes the folder that perform created.
  FolderOperation create(kFullPath, folder, false);
  ASSERT_TRUE(create.perform(*environment_));
  EXPECT_TRUE(folderExists(folder));
  create.revert(*environment_);
  EXPECT_FALSE(folderExists(folder));
}

// With true, an existing folder is accepted, and revert leaves it in place because perform did not
// create it.
TEST_F(Operations, AFolderThatMayExistStaysOnUndo) {
  setuptest::makeFolder(directories().brand);
  FolderOperation create(kFullPath, directories().brand, true);
  ASSERT_TRUE(create.perform(*environment_));
  create.revert(*environment_);
  EXPECT_TRUE(folderExists(directories().brand));
  EXPECT_TRUE(sink_.errors.empty());
}

TEST_F(Operations, FolderFailuresNameTheirFolder) {
  setuptest::makeFolder(directories().brand);
  FolderOperation exists(kFullPath, directories().brand, false);
  EXPECT_FALSE(exists.perform(*environment_));
  EXPECT_EQ(sink_.errors.back(), "The folder " + directories().brand + " already exist.");
  // Intermediate folders are not created, so a missing parent makes the creation fail.
  const std::string orphan = directories().windows + "\\no\\such\\parent";
  FolderOperation noParent(kFullPath, orphan, true);
  EXPECT_FALSE(noParent.perform(*environment_));
  EXPECT_EQ(sink_.errors.back(), "Cannot create the folder " + orphan +
                                     ". Please check your write permissions in the parent directory and run "
                                     "Setup again.");
}

TEST_F(Operations, RegistrationWithoutTheToolFails) {
  // Pointing the system folder at a path that does not exist means Regsvr32.exe cannot be found
  // there. The status line is still set before the failure.
  Directories noTool = directories();
  noTool.system = directories().windows + "\\nosystem";
  SetupEnvironment environment(sink_, noTool);
  RegisterOperation registration(kBrandFolder, "corvanta.dll", false);
  EXPECT_FALSE(registration.perform(environment));
  EXPECT_EQ(sink_.statuses.back(), "Register DLL");
  ASSERT_EQ(sink_.errors.size(), 1u);
  EXPECT_EQ(sink_.errors[0], "The Register-Server application " + noTool.system +
                                 "\\Regsvr32.exe was not found.\n\nThis Application is a part of Windows.");
}

// A file that is not a library makes the silent (/s) registration fail. The error quotes the full
// command line.
TEST_F(Operations, ALibraryThatCannotRegisterFails) {
  setuptest::makeFolder(directories().brand);
  writeFile(directories().brand + "\\corvanta.dll", "not a library");
  RegisterOperation registration(kBrandFolder, "corvanta.dll", false);
  EXPECT_FALSE(registration.perform(*environment_));
  ASSERT_EQ(sink_.errors.size(), 1u);
  EXPECT_EQ(sink_.errors[0], "Registering Server\n" + directories().system + "\\Regsvr32.exe /s " +
                                 directories().brand + "\\corvanta.dll\nfailed.");
}

// The library was never placed in the brand folder, yet unregistering it succeeds with no error.
TEST_F(Operations, UnregisteringALibraryThatIsGoneHasNothingToDo) {
  RegisterOperation unregistration(kBrandFolder, "corvanta.dll", true);
  EXPECT_TRUE(unregistration.perform(*environment_));
  EXPECT_EQ(sink_.statuses.back(), "Unregister DLL");
  EXPECT_TRUE(sink_.errors.empty());
}

// This is the key whose presence the test below links to registering and unregistering its driver
// library.
bool driverRegistered() {
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO\\Corvanta ASIO driver", &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

// The check right after perform expects the registry key to exist already. revert unregisters the
// library and removes the key again. This test writes under HKEY_LOCAL_MACHINE.
TEST_F(Operations, RegistrationWaitsForTheToolAndUndoUnregisters) {
  setuptest::makeFolder(directories().brand);
  ASSERT_TRUE(
      CopyFileA(setuptest::driverLibrary().c_str(), (directories().brand + "\\corvanta.dll").c_str(), FALSE));
  RegisterOperation registration(kBrandFolder, "corvanta.dll", false);
  ASSERT_TRUE(registration.perform(*environment_));
  EXPECT_TRUE(sink_.errors.empty());
  EXPECT_TRUE(driverRegistered());
  registration.revert(*environment_);
  EXPECT_FALSE(driverRegistered());
}

} // namespace
