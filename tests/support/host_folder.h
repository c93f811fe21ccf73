#pragma once

// A fresh folder of the machine's own file system for a test's output files, removed with
// everything in it at the end of the test.
#include <filesystem>
#include <random>
#include <string>

namespace kxtest {

class HostFolder {
public:
  HostFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("kxres-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  HostFolder(const HostFolder&) = delete;
  HostFolder& operator=(const HostFolder&) = delete;
  ~HostFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

} // namespace kxtest
