#pragma once

// The setup fuzz targets' system: one emulated system root for the process, a package folder
// in it, and a sink that takes every report without showing anything.
#include <setup/setup_environment.h>
#include <setup/status_sink.h>
#include <winapi/include/emu/kxemu.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

class QuietSink final : public setup::SetupDialogSink {
public:
  void setStatus(const std::string&) override {}
  void showError(const std::string&) override {}
  bool askYesNo(const std::string&) override { return false; }
  void fatalError(setup::FatalError, const std::string&) override {}
};

// C:\package in a root made once per process and removed when it ends.
inline const setup::Directories& fuzzDirectories() {
  static const setup::Directories directories = [] {
    static char pattern[] = "/tmp/corvanta-setup-fuzz-XXXXXX";
    kxemu::setSystemRoot(mkdtemp(pattern));
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(pattern, ignored);
    });
    CreateDirectoryA("C:\\package", nullptr);
    return setup::Directories::below("C:\\WINDOWS", "C:\\WINDOWS\\System32", "C:\\package",
                                     "C:\\WINDOWS\\Temp", "ferrowave");
  }();
  return directories;
}

inline void writeFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::abort();
  }
  DWORD written = 0;
  WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);
}
