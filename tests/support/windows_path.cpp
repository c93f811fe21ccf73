/*
 * Prefixes Z: and turns slashes into backslashes, so /tmp/a.wav becomes Z:\tmp\a.wav.
 */
#include "windows_path.h"

namespace kxtest {

std::string windowsPathOf(const std::string& hostPath) {
  std::string path = "Z:" + hostPath;
  for (char& c : path) {
    if (c == '/') {
      c = '\\';
    }
  }
  return path;
}

} // namespace kxtest
