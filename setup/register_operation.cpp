#include <setup/register_operation.h>
#include <setup/setup_environment.h>
#include <setup/texts.h>
#include <winapi/include/winapi.h>

#include <vector>

namespace setup {
namespace {

constexpr std::size_t kMaxCommandLine = 1023;

// Starts the program with a normal window and waits for it to end; true when it ran to the
// end within the time-out and exited with 0.
bool runToSuccess(const std::string& program, const std::string& commandLine) {
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  DWORD exitCode = STILL_ACTIVE;
  const bool finished = WaitForSingleObject(process.hProcess, kRegistrationTimeoutMs) == WAIT_OBJECT_0 &&
                        GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  return finished && exitCode == 0;
}

} // namespace

RegisterOperation::RegisterOperation(int kind, std::string library, bool unregister)
    : kind_(kind), library_(std::move(library)), unregister_(unregister) {}

std::string RegisterOperation::commandLine(bool unregister) const {
  return toolPath_ + (unregister ? " /u /s " : " /s ") + libraryPath_;
}

bool RegisterOperation::apply(SetupEnvironment& environment) {
  StatusSink& sink = environment.sink();
  sink.setStatus(text::load(unregister_ ? text::kUnregisterDll : text::kRegisterDll));
  toolPath_ = environment.dirPath(kSystemFolder) + "\\Regsvr32.exe";
  if (!environment.exists(toolPath_)) {
    sink.showError(text::format(text::kRegisterToolMissing, toolPath_));
    return false;
  }
  libraryPath_ = environment.resolve(kind_, library_);
  toolRan_ = false;
  // A library that is gone has nothing left to unregister, as a missing file has nothing to delete.
  if (unregister_ && !environment.present(libraryPath_)) {
    return true;
  }
  const std::string line = commandLine(unregister_);
  if (line.size() > kMaxCommandLine || !runToSuccess(toolPath_, line)) {
    sink.showError(text::format(text::kRegisterFailed, line));
    return false;
  }
  toolRan_ = true;
  return true;
}

void RegisterOperation::undo(SetupEnvironment&) {
  if (toolRan_) {
    runToSuccess(toolPath_, commandLine(!unregister_));
    toolRan_ = false;
  }
}

} // namespace setup
