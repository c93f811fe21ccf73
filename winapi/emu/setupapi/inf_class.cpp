// SetupDiGetINFClassA: the setup class an INF file names in [Version] (Class, ClassGUID).
#include <winapi/emu/internal/errors.h>
#include <winapi/emu/internal/guid_text.h>
#include <winapi/emu/setupapi/inf_open.h>

#include <cstring>

namespace kxemu {
namespace {

// The class name the registry gives an installed class, if any.
std::optional<std::string> installedClassName(const std::string& classGuid) {
  HKEY key;
  const std::string path = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + classGuid;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  char name[MAX_CLASS_NAME_LEN + 1] = {};
  DWORD size = sizeof name - 1;
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExA(key, "Class", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) {
    return std::nullopt;
  }
  return std::string(name);
}

} // namespace
} // namespace kxemu

using namespace kxemu;

// A missing or unreadable file is reported before bad arguments, as Windows does. Without
// ClassGUID the GUID is GUID_NULL; without Class the name is the installed class's.
extern "C" BOOL WINAPI SetupDiGetINFClassA(PCSTR infName, LPGUID classGuid, PSTR className,
                                           DWORD classNameSize, PDWORD requiredSize) {
  DWORD error = ERROR_SUCCESS;
  UINT line = 0;
  const std::shared_ptr<const InfFile> inf = loadInfFile(infName, INF_STYLE_WIN4, error, line);
  if (!inf) {
    return fail(error, FALSE);
  }
  if (!classGuid || !className || classNameSize == 0) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  const std::string* nameLine = inf->value("Version", "Class");
  const std::string* guidLine = inf->value("Version", "ClassGUID");
  if (!nameLine && !guidLine) {
    return fail(ERROR_NO_ASSOCIATED_CLASS, FALSE);
  }
  GUID guid = GUID_NULL;
  if (guidLine && !parseGuidText(*guidLine, guid)) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  std::optional<std::string> name =
      nameLine ? std::optional<std::string>(*nameLine) : installedClassName(*guidLine);
  if (!name) {
    return fail(ERROR_INVALID_CLASS, FALSE);
  }
  const DWORD needed = static_cast<DWORD>(name->size() + 1);
  if (requiredSize) {
    *requiredSize = needed;
  }
  if (classNameSize < needed) {
    return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  std::memcpy(className, name->c_str(), needed);
  *classGuid = guid;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
