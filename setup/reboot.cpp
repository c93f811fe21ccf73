/*
 * Starts a restart through the platform's own call, after enabling the shutdown privilege on NT.
 */
#include <setup/reboot.h>
#include <winapi/include/winapi.h>

namespace setup {
namespace {

bool enableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return false;
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges succeeds even when the privilege was not granted; only ERROR_SUCCESS as
  // the last error shows it was enabled.
  bool ok = LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid) &&
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
            GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return ok;
}

} // namespace

bool reboot() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) {
    return false;
  }
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    // The arguments are the local machine, no message, a zero timeout, applications not forced to
    // close, and a restart after the shutdown.
    return enableShutdownPrivilege() && InitiateSystemShutdownA(nullptr, nullptr, 0, FALSE, TRUE);
  }
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    return ExitWindowsEx(EWX_REBOOT, 0);
  }
  return false;
}

} // namespace setup
