// The process: pseudo handle, id, priority class, command line, version, exit code.
#include <winapi/emu/internal/errors.h>
#include <winapi/emu/internal/handles.h>
#include <winapi/emu/internal/modules.h>
#include <winapi/emu/internal/paths.h>
#include <winapi/emu/internal/processes.h>
#include <winapi/emu/internal/root.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Per-process state with the Windows values; the host's scheduling is not changed.
std::atomic<DWORD> priorityClass{NORMAL_PRIORITY_CLASS};

// Exactly the six Windows classes; any other value, including a combination of them, is rejected.
bool validPriorityClass(DWORD value) {
  switch (value) {
  case NORMAL_PRIORITY_CLASS:
  case IDLE_PRIORITY_CLASS:
  case HIGH_PRIORITY_CLASS:
  case REALTIME_PRIORITY_CLASS:
  case BELOW_NORMAL_PRIORITY_CLASS:
  case ABOVE_NORMAL_PRIORITY_CLASS:
    return true;
  default:
    return false;
  }
}

// Compares objects, so both the pseudo handle and a real handle to the current process pass, while
// handles to started programs do not.
bool isCurrentProcess(HANDLE process) {
  return kxemu::processFromHandle(process) == kxemu::currentProcessObject();
}

// An empty argument or one with a space, tab or quote is wrapped in quotes, each quote escaped
// with a backslash: `a "b"` becomes `"a \"b\""`.
std::string quoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
    return argument;
  }
  std::string out = "\"";
  for (char c : argument) {
    if (c == '"') {
      out += '\\';
    }
    out += c;
  }
  return out + "\"";
}

} // namespace

namespace kxemu {

// Created once and never destroyed, with the host process id as its id.
std::shared_ptr<ProcessObject> currentProcessObject() {
  static auto* instance =
      new std::shared_ptr<ProcessObject>(std::make_shared<ProcessObject>(static_cast<DWORD>(getpid())));
  return *instance;
}

// The pseudo handle is recognised before the handle table, which also checks the object kind.
std::shared_ptr<ProcessObject> processFromHandle(HANDLE handle) {
  if (handle == currentProcessPseudoHandle()) {
    return currentProcessObject();
  }
  return lookupHandle<ProcessObject>(handle, ObjectKind::Process);
}

} // namespace kxemu

extern "C" HANDLE WINAPI GetCurrentProcess() { return kxemu::currentProcessPseudoHandle(); }

extern "C" DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

extern "C" DWORD WINAPI GetPriorityClass(HANDLE process) {
  if (!isCurrentProcess(process)) {
    return kxemu::fail(ERROR_INVALID_HANDLE, DWORD{0});
  }
  return priorityClass.load();
}

extern "C" BOOL WINAPI SetPriorityClass(HANDLE process, DWORD value) {
  if (!isCurrentProcess(process)) {
    return kxemu::fail(ERROR_INVALID_HANDLE, FALSE);
  }
  if (!validPriorityClass(value)) {
    return kxemu::fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  priorityClass.store(value);
  return TRUE;
}

extern "C" LPSTR WINAPI GetCommandLineA() {
  // Built once: the program's emulated path stands first in place of the host argv[0], followed by
  // the remaining arguments, each quoted as needed; the same buffer is returned on every call.
  static std::string* line = [] {
    auto* text = new std::string(quoteArgument(kxemu::mainProgramWindowsPath()));
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    bool first = true;
    // The arguments are NUL-separated; the first entry is the host argv[0] and is skipped.
    while (std::getline(in, argument, '\0')) {
      if (!first) {
        *text += " " + quoteArgument(argument);
      }
      first = false;
    }
    return text;
  }();
  return line->data();
}

// The handle is checked before the pointer; the code is read under the wait mutex, which the
// waiter of a started program holds when it stores the code.
extern "C" BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  const auto object = kxemu::processFromHandle(process);
  if (!object) {
    return kxemu::fail(ERROR_INVALID_HANDLE, FALSE);
  }
  if (!exitCode) {
    return kxemu::fail(ERROR_NOACCESS, FALSE);
  }
  std::lock_guard lock(kxemu::waitMutex());
  *exitCode = object->exitCode;
  return TRUE;
}

// std::exit runs atexit handlers and static destructors; the host keeps only the low 8 bits of the
// status.
extern "C" void WINAPI ExitProcess(UINT exitCode) { std::exit(static_cast<int>(exitCode)); }

// The emulated system reports itself as Windows XP (NT 5.1), the platform the driver ships for.
extern "C" BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info) {
    return kxemu::fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  // OSVERSIONINFOEXA (156 bytes) is accepted too; its extra fields are zeroed.
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) && info->dwOSVersionInfoSize != 156) {
    return kxemu::fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  // Everything after the size field is zeroed, the OSVERSIONINFOEXA tail included, before the
  // fixed values are set.
  const DWORD size = info->dwOSVersionInfoSize;
  std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::strcpy(info->szCSDVersion, "Service Pack 3");
  return TRUE;
}

// Major version in the low byte, minor in the next, build in the high word: 5 | 1 << 8 | 2600 <<
// 16 = 0x0A280105. The top bit stays clear, which marks an NT platform.
extern "C" DWORD WINAPI GetVersion() { return (2600u << 16) | (1u << 8) | 5u; }
