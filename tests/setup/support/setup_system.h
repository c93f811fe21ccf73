#pragma once

// A system of its own for each setup test, laid out as the setup program sees one: on Linux a
// fresh emulated system root (its C:\WINDOWS), on Windows a Windows-like folder tree in the
// temporary folder with the real system folder (for Regsvr32.exe). A package folder holds the
// CORVANTA edition's files as a user unzips them.
#include <setup/setup_environment.h>
#include <setup/status_sink.h>
#include <winapi/include/winapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setuptest {

// Records what the machinery reports; questions are answered from `answers` (Yes when empty).
class RecordingSink final : public setup::SetupDialogSink {
public:
  void setStatus(const std::string& text) override { statuses.push_back(text); }
  void showError(const std::string& text) override { errors.push_back(text); }
  bool askYesNo(const std::string& text) override;
  void fatalError(setup::FatalError error, const std::string& path) override;

  std::vector<std::string> statuses;
  std::vector<std::string> errors;
  std::vector<std::string> questions;
  std::vector<bool> answers;
  std::vector<std::pair<setup::FatalError, std::string>> fatal;
};

class SetupSystem : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The folders: windows, its inf, System32\Drivers and brand folders, the package folder.
  const setup::Directories& directories() const { return directories_; }
  const std::string& package() const { return package_; }
  // The base of the whole tree the test may change (Linux: drive C:; Windows: the temp tree).
  const std::string& base() const { return base_; }

  // Puts the CORVANTA package into the package folder: Setup.id, the two INF files, stand-in
  // .sys files, the driver library and a stand-in setup.exe.
  void layOutPackage();

private:
  std::string base_;
  std::string package_;
  setup::Directories directories_;
#if !defined(_WIN32)
  std::string root_;
#endif
};

// Files by their Windows paths.
void writeFile(const std::string& path, const std::string& contents);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
void makeFolder(const std::string& path);
std::string sourceFile(const char* name); // a file of the repository's setup/package folder
// The driver library of this build, by its Windows path.
std::string driverLibrary();

} // namespace setuptest
