#pragma once

// The setup program's view of the system: its well-known folders by kind, the file tests and
// temporary names the operations need, and the all-or-nothing list of operations.
#include <setup/status_sink.h>

#include <memory>
#include <string>
#include <vector>

namespace setup {

class SetupOperation;

// Directory kinds. 0, 1 and any other number name no folder: the name is used unchanged
// (1 marks a name that is already a full path).
enum DirectoryKind : int {
  kNoFolder = 0,
  kFullPath = 1,
  kWindowsFolder = 2,
  kSystemFolder = 3,
  kProgramFolder = 4,
  kBrandFolder = 5,
  kInfFolder = 6,
  kDriversFolder = 7,
};

// The folders, each without a trailing backslash.
struct Directories {
  std::string windows;
  std::string system;
  std::string program;
  std::string brand;
  std::string inf;
  std::string drivers;
  std::string temp;

  // The running system's folders, with the brand folder `brandName` in the Windows folder.
  static Directories ofSystem(const std::string& brandName);
  // The same layout below other Windows, system and program folders (tests).
  static Directories below(const std::string& windowsFolder, const std::string& systemFolder,
                           const std::string& programFolder, const std::string& tempFolder,
                           const std::string& brandName);
};

class SetupEnvironment {
public:
  SetupEnvironment(StatusSink& sink, Directories directories);
  // Destroys the operations in list order (deleted files and backups go for good then).
  ~SetupEnvironment();
  SetupEnvironment(const SetupEnvironment&) = delete;
  SetupEnvironment& operator=(const SetupEnvironment&) = delete;

  StatusSink& sink() const { return sink_; }
  const Directories& directories() const { return directories_; }
  // The folder of a kind; empty for the kinds without one.
  std::string dirPath(int kind) const;
  // The folder of the kind, a backslash and the name; the name itself for kinds without a folder.
  std::string resolve(int kind, const std::string& name) const;

  // Appends an operation; a null one is refused.
  bool add(std::unique_ptr<SetupOperation> operation);
  std::size_t operationCount() const { return operations_.size(); }
  // Performs the operations in order, stopping at the first that fails.
  bool executeAll();
  // Reverts the performed operations from the last to the first.
  void undoAll();

  // The file can be opened for reading (with read sharing).
  bool exists(const std::string& path) const;
  // A file (not a folder) is there, whether or not it can be opened.
  bool present(const std::string& path) const;
  // It is there and has the read-only attribute.
  bool readOnly(const std::string& path) const;
  // It is there but cannot be opened for writing without sharing. A file that another program
  // holds without even read sharing counts as in use too, not as missing.
  bool inUse(const std::string& path) const;
  // A new, empty file with a unique name ("~kx" prefix) in the temporary folder; empty on failure.
  std::string makeTempName() const;

private:
  StatusSink& sink_;
  Directories directories_;
  std::vector<std::unique_ptr<SetupOperation>> operations_;
};

// The folder part of a path: everything before its last backslash.
std::string folderOf(const std::string& path);

} // namespace setup
