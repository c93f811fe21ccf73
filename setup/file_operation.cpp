/*
 * Each operation either copies a file over its destination or, when its destination kind is
 * kNoFolder, deletes one. A copy first saves an existing destination to a temporary backup. A
 * deletion moves the file to a temporary holding name. undo rebuilds the earlier state from those
 * files, and the destructor removes whichever temporary file is left, which makes the change
 * final.
 */
#include <setup/file_operation.h>
#include <setup/setup_environment.h>
#include <setup/texts.h>
#include <winapi/include/winapi.h>

namespace setup {
namespace {

// A read-only or held file is refused with its message.
bool refusedAsLocked(SetupEnvironment& environment, const std::string& path) {
  // The read-only test comes first, so a file that is both read-only and in use gets only the
  // write-protection message.
  if (environment.readOnly(path)) {
    environment.sink().showError(text::format(text::kWriteProtected, path));
    return true;
  }
  if (environment.inUse(path)) {
    environment.sink().showError(text::format(text::kFileInUse, path));
    return true;
  }
  return false;
}

} // namespace

FileOperation::FileOperation(int sourceKind, std::string sourceName, int destinationKind,
                             std::string destinationName)
    : sourceKind_(sourceKind), sourceName_(std::move(sourceName)), destinationKind_(destinationKind),
      destinationName_(std::move(destinationName)) {}

// A deletion carries destination kind kNoFolder and an empty destination name; apply and the
// destructor recognise it by that kind.
std::unique_ptr<FileOperation> FileOperation::deletion(int kind, std::string name) {
  return std::make_unique<FileOperation>(kind, std::move(name), kNoFolder, std::string());
}

FileOperation::~FileOperation() {
  // For a deletion, destinationPath_ is the holding file, non-empty only after an apply that moved
  // the file and no undo since; a copy instead drops its backup if one is still held.
  if (destinationKind_ == kNoFolder && !destinationPath_.empty()) {
    SetFileAttributesA(destinationPath_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(destinationPath_.c_str());
  } else if (hasBackup_) {
    DeleteFileA(backupPath_.c_str());
  }
}

bool FileOperation::apply(SetupEnvironment& environment) {
  return destinationKind_ == kNoFolder ? applyDeletion(environment) : applyCopy(environment);
}

bool FileOperation::applyCopy(SetupEnvironment& environment) {
  StatusSink& sink = environment.sink();
  sourcePath_ = environment.resolve(sourceKind_, sourceName_);
  sink.setStatus(text::format(text::kCopyFile, sourceName_));
  destinationPath_ = environment.resolve(destinationKind_, destinationName_);
  if (!environment.exists(sourcePath_)) {
    sink.showError(text::format(text::kFileMissing, sourcePath_));
    return false;
  }
  if (refusedAsLocked(environment, destinationPath_)) {
    return false;
  }
  if (environment.exists(destinationPath_)) {
    // Without a backup an undo would lose the file that was there: such a copy does not start.
    backupPath_ = environment.makeTempName();
    // CopyFileA with FALSE overwrites, so a file already at the temporary name does not make the
    // backup fail; an empty name counts as no backup.
    hasBackup_ = !backupPath_.empty() && CopyFileA(destinationPath_.c_str(), backupPath_.c_str(), FALSE);
    if (!hasBackup_) {
      if (!backupPath_.empty()) {
        DeleteFileA(backupPath_.c_str());
      }
      sink.showError(text::format(text::kCopyFailed, sourcePath_, destinationPath_));
      return false;
    }
  }
  const bool copied = CopyFileA(sourcePath_.c_str(), destinationPath_.c_str(), FALSE);
  if (copied) {
    SetFileAttributesA(destinationPath_.c_str(), FILE_ATTRIBUTE_NORMAL);
    return true;
  }
  // A copy that broke off may have left part of a file: what was there comes back.
  restoreBackup();
  sink.showError(text::format(text::kCopyFailed, sourcePath_, destinationPath_));
  return false;
}

bool FileOperation::applyDeletion(SetupEnvironment& environment) {
  StatusSink& sink = environment.sink();
  sourcePath_ = environment.resolve(sourceKind_, sourceName_);
  sink.setStatus(text::format(text::kDeleteFile, sourceName_));
  destinationPath_.clear();
  if (!environment.present(sourcePath_)) {
    return true;
  }
  if (refusedAsLocked(environment, sourcePath_)) {
    return false;
  }
  const std::string holding = environment.makeTempName();
  if (holding.empty()) {
    return false;
  }
  // MoveFileA fails when the target exists, so anything already at the temporary name is deleted
  // first.
  DeleteFileA(holding.c_str());
  if (!MoveFileA(sourcePath_.c_str(), holding.c_str())) {
    sink.showError(text::format(text::kDeleteFailed, sourcePath_));
    return false;
  }
  SetFileAttributesA(holding.c_str(), FILE_ATTRIBUTE_NORMAL);
  destinationPath_ = holding;
  return true;
}

void FileOperation::undo(SetupEnvironment&) {
  if (destinationKind_ == kNoFolder) {
    if (!destinationPath_.empty()) {
      MoveFileA(destinationPath_.c_str(), sourcePath_.c_str());
      SetFileAttributesA(sourcePath_.c_str(), FILE_ATTRIBUTE_NORMAL);
      // Cleared so that neither a second undo nor the destructor acts on the holding name once the
      // file is back.
      destinationPath_.clear();
    }
    return;
  }
  DeleteFileA(destinationPath_.c_str());
  restoreBackup();
  sourcePath_.clear();
  destinationPath_.clear();
  backupPath_.clear();
}

void FileOperation::restoreBackup() {
  if (!hasBackup_) {
    return;
  }
  DeleteFileA(destinationPath_.c_str());
  MoveFileA(backupPath_.c_str(), destinationPath_.c_str());
  SetFileAttributesA(destinationPath_.c_str(), FILE_ATTRIBUTE_NORMAL);
  // Cleared because the backup has been moved away: the destructor must not delete at the backup
  // name, and a second restore does nothing.
  hasBackup_ = false;
}

} // namespace setup
