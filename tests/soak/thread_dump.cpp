/*
 * Prints each thread's stack for a hang report. prepareThreadDump installs a SIGUSR2 handler that
 * makes the thread receiving it print its own stack. Without a sanitizer, it also installs crash
 * handlers for fatal signals. dumpAllThreads reads /proc/self/task and prints each thread's name,
 * state and wait channel. It then signals every other thread in turn and waits briefly for that
 * thread's handler to set stackPrinted.
 */
#include "thread_dump.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <execinfo.h>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
#include <sanitizer/common_interface_defs.h>
#define SOAK_SANITIZER_STACKS 1
#endif
#endif

namespace soak {
namespace {

constexpr int kDumpSignal = SIGUSR2;
// Set by the handler after it prints, and cleared before each signal and then polled; this works
// only because one thread is signalled at a time.
std::atomic<int> stackPrinted{0};

void printOwnStack(int) {
  // Restored on return, since the handler may interrupt code that still reads errno.
  const int saved = errno;
#if defined(SOAK_SANITIZER_STACKS)
  __sanitizer_print_stack_trace();
#else
  void* frames[64];
  const int depth = backtrace(frames, 64);
  backtrace_symbols_fd(frames, depth, STDERR_FILENO);
#endif
  stackPrinted.store(1);
  errno = saved;
}

#if !defined(SOAK_SANITIZER_STACKS)
void reportCrash(int signal) {
  static const char kHeader[] = "\nsoak: CRASH: the thread below got a fatal signal\n";
  const ssize_t written = write(STDERR_FILENO, kHeader, sizeof kHeader - 1);
  (void)written;
  printOwnStack(signal);
  // With the default action back, raising the signal again ends the process by the original
  // signal, as if it had not been handled.
  std::signal(signal, SIG_DFL);
  raise(signal);
}
#endif

std::string firstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// The state letter of a /proc stat line: the field after the parenthesised name.
char stateOf(const std::string& stat) {
  // rfind is used because the name itself may hold ')': for "12 (a) b) S 1" close+2 is 'S'; a
  // short or empty line gives '?'.
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

} // namespace

void prepareThreadDump() {
  struct sigaction action {};
  action.sa_handler = &printOwnStack;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(kDumpSignal, &action, nullptr);
#if !defined(SOAK_SANITIZER_STACKS)
  struct sigaction crash {};
  crash.sa_handler = &reportCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND;
  for (const int fatal : {SIGSEGV, SIGILL, SIGBUS, SIGFPE, SIGABRT}) {
    sigaction(fatal, &crash, nullptr);
  }
#endif
  void* warm[1];
  backtrace(warm, 1); // loads the unwinder now, not inside a handler
}

void dumpAllThreads() {
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) {
    std::fprintf(stderr, "soak: cannot list the threads\n");
    return;
  }
  while (const dirent* entry = readdir(tasks)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    const std::string base = "/proc/self/task/" + name;
    const pid_t tid = static_cast<pid_t>(std::atol(name.c_str()));
    std::fprintf(stderr, "---- thread %d \"%s\" state %c, waiting in %s%s\n", tid,
                 firstLine(base + "/comm").c_str(), stateOf(firstLine(base + "/stat")),
                 firstLine(base + "/wchan").c_str(), tid == self ? " (the watchdog)" : "");
    if (tid == self) {
      continue;
    }
    stackPrinted.store(0);
    if (syscall(SYS_tgkill, getpid(), tid, kDumpSignal) != 0) {
      continue;
    }
    // At most 500 waits of 1 ms, so a thread that never runs its handler delays the dump by about
    // half a second.
    for (int waited = 0; waited < 500 && stackPrinted.load() == 0; ++waited) {
      usleep(1000);
    }
  }
  closedir(tasks);
  std::fflush(stderr);
}

} // namespace soak
