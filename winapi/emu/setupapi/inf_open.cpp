// Reading an INF file through the emulated file calls, so sharing and paths apply as for any
// other reader.
#include <winapi/emu/internal/root.h>
#include <winapi/emu/setupapi/inf_open.h>

#include <cstring>
#include <string>
#include <vector>

namespace kxemu {
namespace {

// The read goes through the emulated CreateFileA and ReadFile. error is taken from GetLastError
// when opening or reading fails.
bool readWholeFile(const std::string& path, std::string& bytes, DWORD& error) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  bytes.clear();
  char buffer[65536];
  DWORD got = 0;
  bool ok = true;
  // The loop stops on a failed read or on a zero-byte read, which marks the end of the file.
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0) {
    bytes.append(buffer, got);
  }
  error = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(file);
  return ok;
}

} // namespace

std::shared_ptr<const InfFile> loadInfFile(const char* name, DWORD style, DWORD& error, UINT& errorLine) {
  if (!name) {
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  std::vector<std::string> candidates;
  // A name with a path separator is used as given. A bare name is tried in the Windows inf
  // directory and then the system directory; the first readable one wins, and otherwise error is
  // from the last attempt.
  if (std::strpbrk(name, "\\/")) {
    candidates.emplace_back(name);
  } else {
    candidates.push_back(std::string(kWindowsDirectory) + "\\inf\\" + name);
    candidates.push_back(std::string(kSystemDirectory) + "\\" + name);
  }
  std::string bytes;
  bool read = false;
  for (const std::string& candidate : candidates) {
    if ((read = readWholeFile(candidate, bytes, error))) {
      break;
    }
  }
  if (!read) {
    return nullptr;
  }
  InfParseResult parsed = parseInf(bytes);
  // A parse error passes back both its code and its line.
  if (parsed.error != ERROR_SUCCESS) {
    error = parsed.error;
    errorLine = parsed.errorLine;
    return nullptr;
  }
  // Only Win4 style is accepted: the caller must request INF_STYLE_WIN4, and the file must carry
  // the Win4 signature.
  if (!(style & INF_STYLE_WIN4) || !parsed.inf.hasWin4Signature()) {
    error = ERROR_WRONG_INF_STYLE;
    errorLine = 0;
    return nullptr;
  }
  error = ERROR_SUCCESS;
  return std::make_shared<const InfFile>(std::move(parsed.inf));
}

} // namespace kxemu
