/*
 * Creates a folder, by full path or by folder kind and name, and records whether this apply
 * created it, so that undo removes only a folder it made.
 */
#include <setup/folder_operation.h>
#include <setup/setup_environment.h>
#include <setup/texts.h>
#include <winapi/include/winapi.h>

namespace setup {

FolderOperation::FolderOperation(int kind, std::string name, bool mayExist)
    : kind_(kind), name_(std::move(name)), mayExist_(mayExist) {}

bool FolderOperation::apply(SetupEnvironment& environment) {
  path_ = kind_ == kFullPath ? name_ : environment.resolve(kind_, name_);
  // Reset on each apply, so a folder that already exists is never removed by undo.
  created_ = false;
  if (CreateDirectoryA(path_.c_str(), nullptr)) {
    created_ = true;
    return true;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (mayExist_) {
      return true;
    }
    environment.sink().showError(text::format(text::kFolderExists, path_));
    return false;
  }
  environment.sink().showError(text::format(text::kFolderNotCreated, path_));
  return false;
}

void FolderOperation::undo(SetupEnvironment&) {
  if (created_) {
    RemoveDirectoryA(path_.c_str());
    created_ = false;
  }
}

} // namespace setup
