#pragma once

#include <string>

namespace kxtest {

// The Windows form of a host file path: Z:\... for Wine and the emulation alike.
std::string windowsPathOf(const std::string& hostPath);

} // namespace kxtest
