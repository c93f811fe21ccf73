#pragma once

// Finding, reading and checking the INF file a SetupAPI call names (internal).
#include <winapi/emu/setupapi/inf_parser.h>

#include <memory>

namespace kxemu {

// A name without a folder is looked for in the Windows inf folder, then in System32. The file
// must be a Windows INF file (INF_STYLE_WIN4 in `style`, a [Version] Signature of that
// style). Null on failure, with the Windows error and, for a syntax error, its line (0 for a
// wrong style).
std::shared_ptr<const InfFile> loadInfFile(const char* name, DWORD style, DWORD& error, UINT& errorLine);

} // namespace kxemu
