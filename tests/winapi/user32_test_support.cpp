/*
 * Implements the window-system test helpers. They cover window classes with unique names,
 * createWindow, the process-wide message log that recordingProc fills and takes canned answers
 * from, queue draining, and WindowThread, which owns a window on its own thread. The log is
 * guarded by one mutex because recordingProc may run on WindowThread threads as well as on the
 * test thread. Readers take a snapshot through all() and filter the copy without holding the lock.
 */
#include "user32_test_support.h"

#include <algorithm>

namespace user32test {

namespace {
// The counter keeps class names distinct within a process, even when one test registers several
// classes.
std::atomic<int> classCounter{0};
} // namespace

// FindWindowA searches every process's windows, so names carry the process id.
ScopedClass::ScopedClass(WNDPROC proc, int windowExtra)
    : name_("KxTestClass" + std::to_string(GetCurrentProcessId()) + "_" +
            std::to_string(classCounter.fetch_add(1))) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = windowExtra;
  wc.lpszClassName = name_.c_str();
  atom_ = RegisterClassA(&wc);
}

// A null instance matches the registration, which left hInstance zero.
ScopedClass::~ScopedClass() { UnregisterClassA(name_.c_str(), nullptr); }

HWND createWindow(const ScopedClass& windowClass, DWORD style, HWND parent, LPCSTR title, DWORD exStyle) {
  // The position and size are fixed, and the tests derive their expected rectangles from (10, 20)
  // and 300 x 200.
  return CreateWindowExA(exStyle, windowClass.name(), title, style, 10, 20, 300, 200, parent, nullptr,
                         nullptr, nullptr);
}

void MessageLog::record(const Seen& seen) {
  std::lock_guard<std::mutex> guard(mutex_);
  seen_.push_back(seen);
}

std::vector<Seen> MessageLog::all() const {
  std::lock_guard<std::mutex> guard(mutex_);
  // Returns a copy under the lock, so callers can iterate while other threads keep recording.
  return seen_;
}

std::vector<std::pair<HWND, UINT>> MessageLog::sequence(const std::vector<UINT>& messages) const {
  std::vector<std::pair<HWND, UINT>> pairs;
  for (const Seen& seen : all()) {
    if (std::find(messages.begin(), messages.end(), seen.message) != messages.end()) {
      pairs.emplace_back(seen.hwnd, seen.message);
    }
  }
  return pairs;
}

bool MessageLog::saw(HWND hwnd, UINT message) const {
  const auto seen = all();
  return std::any_of(seen.begin(), seen.end(),
                     [&](const Seen& s) { return s.hwnd == hwnd && s.message == message; });
}

void MessageLog::answer(UINT message, LRESULT result) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Answers are appended, and answerFor returns the first match, so an earlier answer for the same
  // message takes precedence.
  answers_.emplace_back(message, result);
}

bool MessageLog::answerFor(UINT message, LRESULT& result) const {
  std::lock_guard<std::mutex> guard(mutex_);
  for (const auto& [answered, value] : answers_) {
    if (answered == message) {
      result = value;
      return true;
    }
  }
  return false;
}

std::vector<Seen> MessageLog::of(HWND hwnd, UINT message) const {
  std::vector<Seen> matching;
  for (const Seen& seen : all()) {
    if (seen.hwnd == hwnd && seen.message == message) {
      matching.push_back(seen);
    }
  }
  return matching;
}

void MessageLog::clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  seen_.clear();
}

void drainQueue() {
  MSG msg;
  // A null window takes messages for every window of the calling thread, as well as the thread's
  // own messages.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

MessageLog& messageLog() {
  // A function-local static, created on first use and shared by every thread and every test in the
  // process.
  static MessageLog log;
  return log;
}

LRESULT CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  messageLog().record(Seen{hwnd, message, wParam, lParam, GetCurrentThreadId()});
  LRESULT result = 0;
  // An answered message never reaches DefWindowProcA, so default processing is skipped for it.
  if (messageLog().answerFor(message, result)) {
    return result;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

WindowThread::WindowThread(const ScopedClass& windowClass) {
  // The lambda captures ready and windowClass by reference. The constructor does not return until
  // ready is set, and both stay alive until then.
  std::atomic<bool> ready{false};
  thread_ = std::thread([&] {
    threadId_ = GetCurrentThreadId();
    hwnd_ = createWindow(windowClass);
    ready = true;
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT and -1 on failure; the > 0 test ends the loop on either.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  });
  // Waiting here means hwnd() and threadId() are already set when the constructor returns.
  while (!ready) {
    std::this_thread::yield();
  }
}

WindowThread::~WindowThread() {
  // WM_QUIT is posted to the thread itself, which ends its GetMessageA loop; join then waits for
  // the thread to finish.
  PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
  thread_.join();
}

} // namespace user32test
