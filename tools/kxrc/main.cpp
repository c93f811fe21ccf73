// kxrc: the resource compiler's command line (`kxrc --help`).
#include <tools/kxrc/kxrc_command.h>

#include <iostream>

#ifndef _WIN32
#include <winapi/include/emu/kxemu.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Bitmaps are read through the emulated system, which needs a root; a build tool leaves no
// state behind, so it runs on a throw-away one.
class TemporaryRoot {
public:
  TemporaryRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kxrc-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      directory_ = pattern;
      kxemu::setSystemRoot(directory_);
    }
  }
  TemporaryRoot(const TemporaryRoot&) = delete;
  TemporaryRoot& operator=(const TemporaryRoot&) = delete;
  ~TemporaryRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

private:
  std::string directory_;
};

} // namespace
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
  const TemporaryRoot root;
#endif
  return runKxrc(argc, argv, std::cout, std::cerr);
}
