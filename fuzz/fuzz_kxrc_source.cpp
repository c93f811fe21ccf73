// The resource compiler's source reader on arbitrary text: it never fails other than by
// its messages, and every text it reads comes back unchanged when written as the dump
// quotes it and read again.
#include <tools/kxrc/resource_source.h>
#include <tools/kxrc/store_dump.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResourceSource source;
  std::vector<std::string> errors;
  readResourceSource(std::string(reinterpret_cast<const char*>(data), size), source, errors);
  for (const ResourceSourceString& entry : source.strings) {
    ResourceSource again;
    std::vector<std::string> againErrors;
    if (!readResourceSource("string 1 text " + quotedText(entry.text) + "\n", again, againErrors) ||
        again.strings.size() != 1 || again.strings[0].text != entry.text) {
      std::abort();
    }
  }
  return 0;
}
