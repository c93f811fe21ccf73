/*
 * Reads a generated source back line by line, sorting each line by how it starts. Write lines add
 * their quoted characters and check the count that follows them; lines starting "void ", "extern
 * void " or three spaces name the function defined, declared or called. A later line of the same
 * kind replaces the earlier name. The file readers return the whole file, or an empty string when
 * it cannot be opened.
 */
#include "compiler_output.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace storetest {
namespace {

// The name between a prefix and the next "(" on a line that starts with the prefix.
bool nameAfter(const std::string& line, const std::string& prefix, std::string& name) {
  // rfind with position 0 is a starts-with test.
  if (line.rfind(prefix, 0) != 0) {
    return false;
  }
  name = line.substr(prefix.size(), line.find('(') - prefix.size());
  return true;
}

std::string readFile(const std::string& path, std::ios::openmode mode) {
  std::ifstream in(path, mode);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

SourceShape readSource(const std::string& contents) {
  SourceShape shape;
  std::istringstream in(contents);
  std::string line;
  const std::string write = "cBuffer.write(\"";
  while (std::getline(in, line)) {
    std::string name;
    if (line.rfind(write, 0) == 0) {
      const std::size_t quote = line.find('"', write.size());
      const std::string characters = line.substr(write.size(), quote - write.size());
      shape.lines.push_back(characters);
      // For cBuffer.write("ab",2); the quote is at 17 and the line has 22 characters, so the count
      // is substr(19, 22 - 17 - 4 = 1), which is "2".
      const std::string count = line.substr(quote + 2, line.size() - quote - 4);
      shape.countsMatch = shape.countsMatch && std::to_string(characters.size()) == count &&
                          line.compare(line.size() - 2, 2, ");") == 0;
    } else if (nameAfter(line, "void ", name)) {
      shape.defines = name;
    } else if (nameAfter(line, "extern void ", name)) {
      shape.declaresNext = name;
    } else if (nameAfter(line, "   ", name)) {
      shape.callsNext = name;
    }
  }
  return shape;
}

bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

std::string readTextFile(const std::string& path) { return readFile(path, std::ios::in); }

std::string readBinaryFile(const std::string& path) {
  return readFile(path, std::ios::in | std::ios::binary);
}

} // namespace storetest
