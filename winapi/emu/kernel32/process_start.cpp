// Starting programs: CreateProcessA and WinExec. A program runs as a host process with the
// same system root; a thread of this process waits for it and records its exit code.
#include <winapi/emu/internal/errors.h>
#include <winapi/emu/internal/modules.h>
#include <winapi/emu/internal/paths.h>
#include <winapi/emu/internal/processes.h>
#include <winapi/emu/internal/programs.h>
#include <winapi/emu/internal/root.h>
#include <winapi/emu/internal/threads.h>

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace kxemu {
namespace {

// Splits a command line the way the C runtime's argv parser does (quotes, backslash-quote).
std::vector<std::string> splitCommandLine(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
      ++i;
    }
    if (i >= line.size()) {
      break;
    }
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        size_t slashes = 0;
        while (i < line.size() && line[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < line.size() && line[i] == '"') {
          argument.append(slashes / 2, '\\');
          if (slashes % 2) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        argument += line[i++];
      }
    }
    out.push_back(argument);
  }
  return out;
}

bool hasExtension(const std::string& name) {
  const auto slash = name.find_last_of("\\/");
  const auto dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The host file of a program name. A name from a command line gets ".exe" when it has no
// extension and, without a folder, the Windows search; an application name is taken as given.
bool findProgram(std::string name, bool search, std::string& host, DWORD& error) {
  if (search && !hasExtension(name)) {
    name += ".exe";
  }
  std::vector<std::string> candidates;
  if (!search || name.find_first_of("\\/:") != std::string::npos) {
    candidates.push_back(name);
  } else {
    for (const std::string& folder : {mainProgramWindowsDirectory(), currentDirectory(),
                                      std::string(kSystemDirectory), std::string(kWindowsDirectory)}) {
      candidates.push_back(folder + "\\" + name);
    }
  }
  // A name from the command line that is not found is ERROR_FILE_NOT_FOUND, whatever part is
  // missing; an application name is opened as it stands.
  error = ERROR_FILE_NOT_FOUND;
  for (const auto& candidate : candidates) {
    HostPath path;
    DWORD mapError = ERROR_SUCCESS;
    if (mapPath(candidate.c_str(), path, mapError) && path.exists && !path.isDirectory) {
      host = hostExecutable(path.host, error);
      return !host.empty();
    }
    if (!search) {
      error = mapError != ERROR_SUCCESS ? mapError
              : path.parentExists       ? ERROR_FILE_NOT_FOUND
                                        : ERROR_PATH_NOT_FOUND;
    }
  }
  return false;
}

// The child's environment: the given block ("NAME=value\0...\0\0") or this process's, with
// this process's system root.
std::vector<std::string> childEnvironment(const char* block) {
  std::vector<std::string> environment;
  const auto add = [&](const char* entry) {
    if (std::strncmp(entry, "KX_SYSTEM_ROOT=", 15) != 0) {
      environment.emplace_back(entry);
    }
  };
  if (block) {
    for (const char* entry = block; *entry; entry += std::strlen(entry) + 1) {
      add(entry);
    }
  } else {
    for (char** entry = environ; entry && *entry; ++entry) {
      add(*entry);
    }
  }
  environment.push_back("KX_SYSTEM_ROOT=" + rootDirectory());
  return environment;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) {
    out.push_back(s.data());
  }
  out.push_back(nullptr);
  return out;
}

DWORD exitCodeOf(int status) {
  if (WIFEXITED(status)) {
    return static_cast<DWORD>(WEXITSTATUS(status));
  }
  return WIFSIGNALED(status) ? 128u + static_cast<DWORD>(WTERMSIG(status)) : 1u;
}

struct Started {
  std::shared_ptr<ProcessObject> process;
  std::shared_ptr<ThreadObject> mainThread;
};

// Spawns the host program; the objects end when it does. False with the Windows error.
bool spawnProgram(const std::string& host, const std::vector<std::string>& arguments,
                  const char* environmentBlock, const std::string& hostDirectory, Started& started,
                  DWORD& error) {
  std::vector<std::string> argv{host};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = childEnvironment(environmentBlock);
  std::vector<char*> argvPointers = pointers(argv);
  std::vector<char*> envpPointers = pointers(envp);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!hostDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, hostDirectory.c_str());
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, host.c_str(), &actions, nullptr, argvPointers.data(), envpPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = rc == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_BAD_EXE_FORMAT;
    return false;
  }
  started.process = std::make_shared<ProcessObject>(static_cast<DWORD>(pid));
  started.mainThread = newThreadObject();
  std::thread([pid, process = started.process, thread = started.mainThread] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
      std::lock_guard lock(waitMutex());
      process->exitCode = thread->exitCode = exitCodeOf(status);
      process->ended = thread->ended = true;
    }
    notifyWaiters();
  }).detach();
  return true;
}

} // namespace
} // namespace kxemu

using namespace kxemu;

extern "C" BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                                      LPSECURITY_ATTRIBUTES, BOOL, DWORD creationFlags, LPVOID environment,
                                      LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                                      LPPROCESS_INFORMATION processInformation) {
  if (!startupInfo || !processInformation || (!applicationName && !commandLine)) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  if (creationFlags & CREATE_SUSPENDED) {
    return fail(ERROR_NOT_SUPPORTED, FALSE);
  }
  std::vector<std::string> words = splitCommandLine(commandLine ? commandLine : "");
  std::string name = applicationName ? std::string(applicationName) : (words.empty() ? "" : words[0]);
  if (name.empty()) {
    return fail(ERROR_FILE_NOT_FOUND, FALSE);
  }
  std::string host;
  DWORD error = ERROR_SUCCESS;
  if (!findProgram(name, !applicationName, host, error)) {
    return fail(error, FALSE);
  }
  std::string directory;
  if (currentDirectory) {
    HostPath path;
    if (!mapPath(currentDirectory, path, error) || !path.isDirectory) {
      return fail(ERROR_DIRECTORY, FALSE);
    }
    directory = path.host;
  }
  // The command line's first word is the program's own name (argv[0]).
  const std::vector<std::string> arguments(words.empty() ? words.end() : words.begin() + 1, words.end());
  Started started;
  if (!spawnProgram(host, arguments, static_cast<const char*>(environment), directory, started, error)) {
    return fail(error, FALSE);
  }
  processInformation->hProcess = insertHandle(started.process);
  processInformation->hThread = insertHandle(started.mainThread);
  processInformation->dwProcessId = started.process->id();
  processInformation->dwThreadId = started.mainThread->id();
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Not waited for; a result above 31 means it started, else the Windows error.
extern "C" UINT WINAPI WinExec(LPCSTR commandLine, UINT) {
  if (!commandLine) {
    return 0;
  }
  const std::vector<std::string> words = splitCommandLine(commandLine);
  if (words.empty()) {
    return ERROR_FILE_NOT_FOUND;
  }
  std::string host;
  DWORD error = ERROR_SUCCESS;
  if (!findProgram(words[0], true, host, error)) {
    return error;
  }
  Started started;
  if (!spawnProgram(host, {words.begin() + 1, words.end()}, nullptr, {}, started, error)) {
    return error == ERROR_BAD_EXE_FORMAT ? ERROR_BAD_FORMAT : error;
  }
  return 33;
}
