#pragma once

// Creating a folder; undone only when this operation created it.
#include <setup/setup_operation.h>

#include <string>

namespace setup {

class FolderOperation final : public SetupOperation {
public:
  // mayExist: a folder that is already there is no failure (and is left in place on undo).
  FolderOperation(int kind, std::string name, bool mayExist);

protected:
  bool apply(SetupEnvironment& environment) override;
  void undo(SetupEnvironment& environment) override;

private:
  int kind_;
  std::string name_;
  bool mayExist_;
  std::string path_;
  bool created_ = false;
};

} // namespace setup
