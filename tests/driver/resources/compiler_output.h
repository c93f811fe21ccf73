#pragma once

// Reading the compiler's generated sources back: the write lines, the function each file
// defines and the one it calls next, so tests check the structure instead of counting bytes.
#include <string>
#include <vector>

namespace storetest {

struct SourceShape {
  std::string defines;            // the function the file defines
  std::string declaresNext;       // the function declared extern, empty when none
  std::string callsNext;          // the function called after the writes, empty when none
  std::vector<std::string> lines; // the characters of each write line
  bool countsMatch = true;        // every write passes the count of its characters
};

SourceShape readSource(const std::string& contents);

// Files by their host path, in text mode (line ends as the platform writes them).
bool fileExists(const std::string& path);
std::string readTextFile(const std::string& path);
std::string readBinaryFile(const std::string& path);

} // namespace storetest
