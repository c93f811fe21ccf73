// The program the process tests start. Commands:
//   exit N                 ends with exit code N
//   sleep MS N             waits MS milliseconds, then ends with N
//   write FILE [ARG...]    writes the arguments joined by '|' to FILE, ends with 0
//   env FILE NAME          writes the environment variable's value (or "(none)") to FILE
#include <winapi/include/winapi.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int writeText(const char* path, const std::string& text) {
  const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return 90;
  }
  DWORD written = 0;
  const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return ok ? 0 : 91;
}

} // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "exit" && argc > 2) {
    return std::atoi(argv[2]);
  }
  if (command == "sleep" && argc > 3) {
    Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    return std::atoi(argv[3]);
  }
  if (command == "write" && argc > 2) {
    std::string text;
    for (int i = 3; i < argc; ++i) {
      text += (i > 3 ? "|" : "") + std::string(argv[i]);
    }
    return writeText(argv[2], text);
  }
  if (command == "env" && argc > 3) {
    const char* value = std::getenv(argv[3]);
    return writeText(argv[2], value ? value : "(none)");
  }
  return 99;
}
