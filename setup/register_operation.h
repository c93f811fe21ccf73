#pragma once

// Registering (or unregistering) an in-process server library with the system's registration
// tool, System32\Regsvr32.exe. The tool is waited for, and its exit code decides: a library
// that fails to register fails the operation instead of being reported as installed.
#include <setup/setup_operation.h>
#include <winapi/include/winapi.h>

#include <string>

namespace setup {

class RegisterOperation final : public SetupOperation {
public:
  RegisterOperation(int kind, std::string library, bool unregister);

protected:
  bool apply(SetupEnvironment& environment) override;
  void undo(SetupEnvironment& environment) override;

private:
  std::string commandLine(bool unregister) const;

  int kind_;
  std::string library_;
  bool unregister_;
  std::string toolPath_;
  std::string libraryPath_;
  bool toolRan_ = false;
};

// How long the registration tool may take before the operation counts as failed.
inline constexpr DWORD kRegistrationTimeoutMs = 60000;

} // namespace setup
