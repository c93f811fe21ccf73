// SetupAPI INF reading: open and close, line search, line text and fields. An HINF is a handle
// of its own kind naming the parsed file, which never changes after opening; a context holds
// that handle and section and line indexes.
#include <winapi/emu/internal/codepage.h>
#include <winapi/emu/internal/errors.h>
#include <winapi/emu/internal/handles.h>
#include <winapi/emu/setupapi/inf_open.h>

#include <cstring>

namespace kxemu {
namespace {

// The handle-table entry that owns the parsed file; the pointer is const, so every context reads
// the same unchanging InfFile.
class InfObject : public KernelObject {
public:
  explicit InfObject(std::shared_ptr<const InfFile> parsed)
      : KernelObject(ObjectKind::InfFile), inf(std::move(parsed)) {}
  const std::shared_ptr<const InfFile> inf;
};

std::shared_ptr<const InfFile> infOf(HINF handle) {
  // Returns null for an unknown handle or one of another kind.
  const auto object = lookupHandle<InfObject>(static_cast<HANDLE>(handle), ObjectKind::InfFile);
  return object ? object->inf : nullptr;
}

// The line a context names, or null.
struct ContextLine {
  std::shared_ptr<const InfFile> inf;
  const InfSection* section = nullptr;
  const InfLine* line = nullptr;
};

ContextLine lineOf(const INFCONTEXT* context) {
  ContextLine found;
  // A null context, an unknown handle or an out-of-range section gives an empty result.
  if (!context || !(found.inf = infOf(context->Inf)) || context->Section >= found.inf->sections.size()) {
    return {};
  }
  found.section = &found.inf->sections[context->Section];
  // A Line past the section's end leaves line null; callers test only line.
  if (context->Line < found.section->lines.size()) {
    found.line = &found.section->lines[context->Line];
  }
  return found;
}

// A line without a key never matches a key.
bool keyMatches(const InfLine& line, const char* key) { return line.key && equalsIgnoreCase(*line.key, key); }

// The first line from `from` on with the key (any line for a null key) into the context.
BOOL findFrom(HINF handle, const InfFile& inf, UINT sectionIndex, std::size_t from, const char* key,
              PINFCONTEXT context) {
  // The section index must be valid. Both Inf and CurrentInf are set to the handle, and on
  // ERROR_LINE_NOT_FOUND the context is left unchanged.
  const auto& lines = inf.sections[sectionIndex].lines;
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (!key || keyMatches(lines[i], key)) {
      context->Inf = handle;
      context->CurrentInf = handle;
      context->Section = sectionIndex;
      context->Line = static_cast<UINT>(i);
      SetLastError(ERROR_SUCCESS);
      return TRUE;
    }
  }
  return fail(ERROR_LINE_NOT_FOUND, FALSE);
}

// Copies text with its terminator when it fits: the required-size contract of the field calls.
BOOL copyOut(const std::string& text, PSTR buffer, DWORD size, PDWORD required) {
  // The size counts the terminator; for example, "abc" needs 4.
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (required) {
    *required = needed;
  }
  // A null buffer is a size query and succeeds with only the required size, whatever the given
  // size.
  if (!buffer) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  if (size < needed) {
    return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  std::memcpy(buffer, text.c_str(), needed);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

} // namespace
} // namespace kxemu

using namespace kxemu;

extern "C" HINF WINAPI SetupOpenInfFileA(PCSTR fileName, PCSTR infClass, DWORD infStyle, PUINT errorLine) {
  DWORD error = ERROR_SUCCESS;
  UINT line = 0;
  std::shared_ptr<const InfFile> inf = loadInfFile(fileName, infStyle, error, line);
  if (!inf) {
    // For a missing file or path no line was parsed, so errorLine is left alone; a parse error
    // gives its line, and a wrong style gives 0.
    if (errorLine && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      *errorLine = line;
    }
    return fail(error, static_cast<HINF>(INVALID_HANDLE_VALUE));
  }
  if (infClass) {
    const std::string* own = inf->value("Version", "Class");
    // The file's [Version] Class is compared case-insensitively; a file without Class never
    // matches a requested class.
    if (!own || !equalsIgnoreCase(*own, infClass)) {
      return fail(ERROR_CLASS_MISMATCH, static_cast<HINF>(INVALID_HANDLE_VALUE));
    }
  }
  const HANDLE handle = insertHandle(std::make_shared<InfObject>(std::move(inf)));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

extern "C" void WINAPI SetupCloseInfFile(HINF inf) {
  // A handle that is not an open INF is ignored.
  if (infOf(inf)) {
    removeHandle(static_cast<HANDLE>(inf));
  }
}

extern "C" BOOL WINAPI SetupFindFirstLineA(HINF handle, PCSTR section, PCSTR key, PINFCONTEXT context) {
  const auto inf = infOf(handle);
  if (!inf) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  if (!section || !context) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  const InfSection* found = inf->section(section);
  if (!found) {
    return fail(ERROR_LINE_NOT_FOUND, FALSE);
  }
  // The section index comes from the found section's position in the array.
  return findFrom(handle, *inf, static_cast<UINT>(found - inf->sections.data()), 0, key, context);
}

extern "C" BOOL WINAPI SetupFindNextMatchLineA(PINFCONTEXT contextIn, PCSTR key, PINFCONTEXT contextOut) {
  const ContextLine at = lineOf(contextIn);
  if (!at.line || !contextOut) {
    return fail(ERROR_LINE_NOT_FOUND, FALSE);
  }
  // The search resumes one line past the current line, in the same section and file.
  return findFrom(contextIn->Inf, *at.inf, contextIn->Section, contextIn->Line + std::size_t{1}, key,
                  contextOut);
}

extern "C" BOOL WINAPI SetupFindNextLine(PINFCONTEXT contextIn, PINFCONTEXT contextOut) {
  return SetupFindNextMatchLineA(contextIn, nullptr, contextOut);
}

extern "C" BOOL WINAPI SetupGetLineTextA(PINFCONTEXT context, HINF handle, PCSTR section, PCSTR key,
                                         PSTR buffer, DWORD bufferSize, PDWORD requiredSize) {
  INFCONTEXT found;
  if (!context) {
    // Without a context, the line comes from handle, section and key, and any failure from that
    // search is returned.
    if (!SetupFindFirstLineA(handle, section, key, &found)) {
      return FALSE;
    }
    context = &found;
  }
  const ContextLine at = lineOf(context);
  if (!at.line) {
    return fail(ERROR_LINE_NOT_FOUND, FALSE);
  }
  std::string text;
  for (std::size_t i = 0; i < at.line->fields.size(); ++i) {
    // Fields are joined with commas and the key is left out: "a = b, c" gives "b,c".
    text += (i ? "," : "") + at.line->fields[i];
  }
  return copyOut(text, buffer, bufferSize, requiredSize);
}

extern "C" BOOL WINAPI SetupGetStringFieldA(PINFCONTEXT context, DWORD fieldIndex, PSTR buffer,
                                            DWORD bufferSize, PDWORD requiredSize) {
  const ContextLine at = lineOf(context);
  if (!at.line) {
    return fail(ERROR_LINE_NOT_FOUND, FALSE);
  }
  // Field 0 is the key; a line without one fails.
  if (fieldIndex == 0) {
    return at.line->key ? copyOut(*at.line->key, buffer, bufferSize, requiredSize)
                        : fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  // Value fields are numbered from 1, so index n reads fields[n - 1].
  if (fieldIndex > at.line->fields.size()) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  return copyOut(at.line->fields[fieldIndex - 1], buffer, bufferSize, requiredSize);
}

extern "C" DWORD WINAPI SetupGetFieldCount(PINFCONTEXT context) {
  const ContextLine at = lineOf(context);
  if (!at.line) {
    // A 0 result also comes from a line with no fields; only the last error tells the two apart.
    return fail(ERROR_LINE_NOT_FOUND, DWORD{0});
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(at.line->fields.size());
}
