// Restarts the emulated Windows system: carries out the file operations queued for the next
// start (MoveFileEx with MOVEFILE_DELAY_UNTIL_REBOOT, as an uninstaller leaves them), clears a
// restart request, and saves the registry as a started system has it (the emulation writes its
// registry file only at the first change), so two states of a system compare file by file.
#include <winapi/include/emu/kxemu.h>
#include <winapi/include/winapi.h>

#include <cstdio>
#include <cstring>

namespace {

// Writes a value back as it is: the registry file then holds the whole registry.
void saveRegistry() {
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", &key) !=
      ERROR_SUCCESS) {
    return;
  }
  char value[64] = {};
  DWORD size = sizeof value;
  DWORD type = 0;
  if (RegQueryValueExA(key, "CurrentVersion", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
      ERROR_SUCCESS) {
    RegSetValueExA(key, "CurrentVersion", 0, type, reinterpret_cast<const BYTE*>(value), size);
  }
  RegCloseKey(key);
}

} // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
      kxemu::setSystemRoot(argv[++i]);
    } else {
      std::printf("Usage: emu-restart [--root DIR]\n"
                  "Restarts the emulated system: the file operations queued for the next start are carried\n"
                  "out and a restart request is cleared. DIR: the system root (else $KX_SYSTEM_ROOT).\n");
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 1;
    }
  }
  const std::string requested = kxemu::rebootRequestText();
  const int done = kxemu::simulateReboot();
  saveRegistry();
  std::printf("restarted%s%s; %d queued file operation%s carried out\n", requested.empty() ? "" : " after ",
              requested.c_str(), done, done == 1 ? "" : "s");
  return 0;
}
