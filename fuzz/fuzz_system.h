#pragma once

// What the fuzz targets on the emulated system share: the check that ends a run, and a
// system root of the process's own.
#include <winapi/include/emu/kxemu.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A property that does not hold ends the run as a crash, which libFuzzer reports.
inline void check(bool holds) {
  if (!holds) {
    __builtin_trap();
  }
}

// Points the emulation at a fresh system root, removed when the process ends.
inline void useFreshSystemRoot() {
  static std::string root;
  char pattern[] = "/tmp/corvanta-fuzz-root-XXXXXX";
  root = mkdtemp(pattern);
  kxemu::setSystemRoot(root);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  });
}
