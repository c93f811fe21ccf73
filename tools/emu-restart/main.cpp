// Restarts the emulated Windows system: carries out the file operations queued for the next
// start (MoveFileEx with MOVEFILE_DELAY_UNTIL_REBOOT, as an uninstaller leaves them) and
// clears a restart request. Nothing else of the host is touched.
#include <winapi/include/emu/kxemu.h>

#include <cstdio>
#include <cstring>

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
  std::printf("restarted%s%s; %d queued file operation%s carried out\n", requested.empty() ? "" : " after ",
              requested.c_str(), done, done == 1 ? "" : "s");
  return 0;
}
