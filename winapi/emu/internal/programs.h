#pragma once

// Emulated programs (internal): which host file runs when the emulated system starts a
// program file (see kxemu.h).
#include <winapi/include/winapi.h>

#include <string>

namespace kxemu {

// The first line of a program link: this text, then the host program's file name.
inline constexpr const char* kProgramLinkPrefix = "kxemu program: ";

// The host executable for an existing emulated program file: the program a link names, or
// the file itself. Empty with ERROR_FILE_NOT_FOUND when a link names a program not found.
std::string hostExecutable(const std::string& hostFile, DWORD& error);

// Writes the links a fresh system root has into its System32 folder (a host path).
void writeSystemProgramLinks(const std::string& system32);

} // namespace kxemu
