/*
 * Starts a program with extra environment variables, collects its stdout and stderr through pipes
 * while waiting for it up to a timeout, and returns both texts with carriage returns removed plus
 * its exit code. There are two builds of runProgram. On Windows it quotes the arguments into one
 * command line, builds an environment block and polls every 5 ms until the process ends. Elsewhere
 * it uses posix_spawn and reads both pipes until they close. On a timeout the process is killed
 * and exitCode keeps its -1; on a failed start err says so.
 */
#include "program_run.h"

#include <sstream>

#if defined(_WIN32)
#include <winapi/include/winapi.h>
#else
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment, copied below with the requested variables replaced or added.
extern char** environ;
#endif

namespace tooltest {

namespace {

// Dropping every CR turns CR LF line ends into LF, e.g. "a\r\nb\r\n" becomes "a\nb\n".
std::string withoutCarriageReturns(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\r') {
      out += c;
    }
  }
  return out;
}

#if defined(_WIN32)

// The command line Windows programs split back into arguments (the C runtime's rules).
std::string quoted(const std::string& argument) {
  // An empty argument still gets quotes, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
    return argument;
  }
  std::string out = "\"";
  // Backslashes are counted rather than copied, since their meaning depends on what follows.
  // Before a quote each is doubled and one more escapes the quote; before anything else they stay
  // single. For example, a\"b is written as "a\\\"b".
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes are doubled so that the last one does not escape the closing quote.
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// Builds the block CreateProcessA takes: NUL-separated entries ending in an extra NUL. It holds
// the current variables, minus any replaced by an addition, followed by the additions.
std::string environmentBlock(const std::vector<std::pair<std::string, std::string>>& additions) {
  std::string block;
  char* current = GetEnvironmentStringsA();
  for (const char* entry = current; *entry != '\0'; entry += std::char_traits<char>::length(entry) + 1) {
    const std::string text = entry;
    bool replaced = false;
    for (const auto& [name, value] : additions) {
      // The match is case-insensitive as Windows names are, and it includes the '=', so adding FOO
      // leaves FOOBAR in place.
      replaced = replaced || _strnicmp(text.c_str(), (name + "=").c_str(), name.size() + 1) == 0;
    }
    if (!replaced) {
      block += text + '\0';
    }
  }
  FreeEnvironmentStringsA(current);
  for (const auto& [name, value] : additions) {
    block += name + "=" + value + '\0';
  }
  return block + '\0';
}

// Moves what the pipe holds now into `into`, without waiting for more.
void takeAvailable(HANDLE pipe, std::string& into) {
  DWORD available = 0;
  // Peeking first means ReadFile never blocks. Each read takes at most 4096 bytes, and the loop
  // stops when the pipe is empty or a call fails.
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[4096];
    DWORD read = 0;
    if (!ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &read, nullptr) ||
        read == 0) {
      return;
    }
    into.append(buffer, read);
  }
}

#endif

} // namespace

// A last line without a newline is still returned; an empty out gives no lines.
std::vector<std::string> ProgramRun::outLines() const {
  std::vector<std::string> lines;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  return lines;
}

#if defined(_WIN32)

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      int timeoutSeconds) {
  ProgramRun run;
  // The pipes are made inheritable for the child's write ends; the read ends are then excluded so
  // that only this process holds them.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  CreatePipe(&outRead, &outWrite, &inherit, 0);
  CreatePipe(&errRead, &errWrite, &inherit, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  std::string commandLine = quoted(program);
  for (const std::string& argument : arguments) {
    commandLine += " " + quoted(argument);
  }
  std::string block = environmentBlock(environment);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, block.data(),
                                      nullptr, &startup, &process);
  // The parent closes its copies of the write ends whether or not the start succeeded.
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (started) {
    // Output is collected until the program ends, not until the pipes close: a service the
    // program starts under Wine (its desktop process) may inherit them and live on.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutSeconds) * 1000;
    bool ended = false;
    // Each pass waits up to 5 ms and then drains both pipes, so the child is never left blocked on
    // a full pipe. The drain after the wait that sees the end also takes the last output.
    while (!ended && GetTickCount64() < deadline) {
      ended = WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0;
      takeAvailable(outRead, run.out);
      takeAvailable(errRead, run.err);
    }
    if (ended) {
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      run.exitCode = static_cast<int>(code);
    } else {
      // run.exitCode stays -1 here, so callers can see the timeout.
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    run.err = "cannot start " + program;
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  run.out = withoutCarriageReturns(run.out);
  run.err = withoutCarriageReturns(run.err);
  return run;
}

#else

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      int timeoutSeconds) {
  ProgramRun run;
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
    run.err = "no pipe";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, the write ends become stdout and stderr, and then all four original descriptors
  // are closed, so no stray end keeps a pipe open.
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  // argv points into words, which must outlive posix_spawn; its first entry is the program as
  // argv[0].
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  // The same replacement rule as on Windows, but case-sensitive.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const auto& [name, value] : environment) {
      replaced = replaced || text.rfind(name + "=", 0) == 0;
    }
    if (!replaced) {
      variables.push_back(text);
    }
  }
  for (const auto& [name, value] : environment) {
    variables.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);

  pid_t pid = 0;
  // The program is taken as a path, not searched on PATH.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write ends lets read return 0 once every holder of the child's ends has
  // closed them.
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    run.err = "cannot start " + program;
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  bool timedOut = false;
  // open counts the pipes not yet at end of file. Because poll waits for the time left, a silent
  // child is noticed only at the deadline.
  for (int open = 2; open > 0;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // An interrupted poll just loops again; any other error stops reading.
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is read too, since remaining bytes can follow a hang-up. Only a 0 or an error
      // closes that pipe, and its fd of -1 is then skipped by poll.
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          into[i]->append(buffer, static_cast<std::size_t>(n));
        } else {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open;
        }
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) {
      close(fd.fd);
    }
  }
  // The child is reaped even after the kill, retrying while waitpid is interrupted.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!timedOut) {
    // A child ended by a signal gives 128 plus its number, e.g. SIGKILL (9) gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.out = withoutCarriageReturns(run.out);
  run.err = withoutCarriageReturns(run.err);
  return run;
}

#endif

} // namespace tooltest
