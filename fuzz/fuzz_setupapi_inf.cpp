// Arbitrary bytes as an INF file: the emulated SetupAPI's reader must give a defined result,
// keep every text within its limits, and answer through the API exactly what it parsed.
#include <winapi/emu/setupapi/inf_parser.h>
#include <winapi/include/emu/kxemu.h>
#include <winapi/include/winapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each input is written here with CREATE_ALWAYS, replacing the previous input, and then opened
// through SetupOpenInfFileA.
const char* const kPath = "C:\\WINDOWS\\Temp\\fuzz.inf";
// mkdtemp rewrites the X's in place, so removeRoot later walks the folder that was actually
// created.
char rootFolder[] = "/tmp/kxfuzz-inf-XXXXXX";

// FTW_DEPTH visits entries before their folder, so each folder is already empty when it is
// removed; FTW_PHYS removes symbolic links rather than following them.
void removeRoot() {
  ::nftw(
      rootFolder, [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The size query counts the terminator, so a field "abc" reports 4. A 3-byte buffer must then fail
// and a 4-byte buffer must succeed.
std::string stringField(INFCONTEXT& context, DWORD index) {
  DWORD required = 0;
  check(SetupGetStringFieldA(&context, index, nullptr, 0, &required) != FALSE);
  check(required >= 1 && required <= kxemu::kInfTextLimit + 1);
  std::vector<char> buffer(required);
  check(!SetupGetStringFieldA(&context, index, buffer.data(), required - 1, nullptr));
  check(SetupGetStringFieldA(&context, index, buffer.data(), required, nullptr) != FALSE);
  return buffer.data();
}

// Every line of every section through the API, against what the parser made of it.
void walk(HINF inf, const kxemu::InfFile& parsed) {
  for (const kxemu::InfSection& section : parsed.sections) {
    INFCONTEXT context;
    const bool any = SetupFindFirstLineA(inf, section.name.c_str(), nullptr, &context) != FALSE;
    // A section found by name must have at least one line.
    check(any == !section.lines.empty());
    // The context moves through the lines in the order the parser stored them, so each API answer
    // is compared with the matching parsed line.
    for (const kxemu::InfLine& line : section.lines) {
      check(SetupGetFieldCount(&context) == line.fields.size());
      std::string joined;
      for (DWORD i = 0; i < line.fields.size(); ++i) {
        check(stringField(context, i + 1) == line.fields[i]);
        // For fields "a" and "bc" this builds "a,bc", so the line text must need 5 bytes.
        joined += (i ? "," : "") + line.fields[i];
      }
      // Field index 0 is the line's key, which is checked only on lines that have one.
      check(!line.key || stringField(context, 0) == *line.key);
      DWORD required = 0;
      check(SetupGetLineTextA(&context, nullptr, nullptr, nullptr, nullptr, 0, &required) != FALSE);
      check(required == joined.size() + 1);
      SetupFindNextLine(&context, &context);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The files go to an emulated system of the run's own.
  if (::mkdtemp(rootFolder)) {
    // If mkdtemp fails, the system root is left as it was and nothing is registered for removal.
    kxemu::setSystemRoot(rootFolder);
    std::atexit(removeRoot);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const kxemu::InfParseResult parsed = kxemu::parseInf(bytes);
  if (parsed.error != ERROR_SUCCESS) {
    // A refused input must still name a line, counting from 1.
    check(parsed.errorLine >= 1);
    return 0;
  }
  for (const kxemu::InfSection& section : parsed.inf.sections) {
    check(section.name.size() <= kxemu::kInfSectionNameLimit);
    for (const kxemu::InfLine& line : section.lines) {
      check(!line.fields.empty());
      check(!line.key || line.key->size() <= kxemu::kInfTextLimit);
      for (const std::string& field : line.fields) {
        check(field.size() <= kxemu::kInfTextLimit);
      }
    }
  }
  // The file is opened as INF_STYLE_WIN4, so only inputs carrying that signature are checked
  // through the API.
  if (!parsed.inf.hasWin4Signature()) {
    return 0;
  }
  // The bytes go through the emulated file API so that SetupOpenInfFileA reads exactly what
  // parseInf was given.
  const HANDLE file = CreateFileA(kPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  check(file != INVALID_HANDLE_VALUE);
  DWORD written = 0;
  check(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE);
  CloseHandle(file);
  const HINF inf = SetupOpenInfFileA(kPath, nullptr, INF_STYLE_WIN4, nullptr);
  check(inf != INVALID_HANDLE_VALUE);
  walk(inf, parsed.inf);
  SetupCloseInfFile(inf);
  return 0;
}
