#pragma once

// Copying a file over its destination (keeping a backup of what was there) or deleting one
// (by moving it aside into the temporary folder). Nothing is lost until the operation is
// destroyed: then a deleted file's holding copy and a copy's backup are removed for good.
#include <setup/setup_operation.h>

#include <memory>
#include <string>

namespace setup {

class FileOperation final : public SetupOperation {
public:
  // Copies source to destination.
  FileOperation(int sourceKind, std::string sourceName, int destinationKind, std::string destinationName);
  // Deletes the file.
  static std::unique_ptr<FileOperation> deletion(int kind, std::string name);
  ~FileOperation() override;

protected:
  bool apply(SetupEnvironment& environment) override;
  void undo(SetupEnvironment& environment) override;

private:
  bool applyCopy(SetupEnvironment& environment);
  bool applyDeletion(SetupEnvironment& environment);
  void restoreBackup();

  int sourceKind_;
  std::string sourceName_;
  int destinationKind_;
  std::string destinationName_;
  std::string sourcePath_;
  std::string destinationPath_; // for a deletion: the temporary file that holds the deleted file
  std::string backupPath_;
  bool hasBackup_ = false;
};

} // namespace setup
