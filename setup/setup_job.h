#pragma once

// A piece of work that runs on a worker thread of its own while the dialog keeps its
// messages moving: the install sequence and the uninstall sequence.
#include <winapi/include/winapi.h>

#include <atomic>

namespace setup {

class InstallThread;

class SetupJob {
public:
  virtual ~SetupJob();

  // Starts a worker for run() unless one runs already, and returns once it has begun. A job
  // that has already finished by then counts as begun (and as no longer running).
  void startJob();
  // The worker is between its start and the end of run().
  bool jobRunning() const { return thread_.load() != nullptr; }
  // Asks the worker to quit while it still runs, then waits for its thread to end.
  void stopJob();

protected:
  // The work; runs on the worker thread and must not throw.
  virtual void run() = 0;

private:
  friend class InstallThread;
  std::atomic<InstallThread*> thread_{nullptr};
  std::atomic<bool> begun_{false};
  HANDLE handle_ = nullptr;
};

// The worker thread of one job run: stores itself in the job, runs it and ends; the job's
// thread pointer is cleared when the thread object goes.
class InstallThread {
public:
  explicit InstallThread(SetupJob& job) : job_(job) {}
  ~InstallThread();
  InstallThread(const InstallThread&) = delete;
  InstallThread& operator=(const InstallThread&) = delete;

  // Starts the thread; the object deletes itself when the thread ends. Null on failure.
  static HANDLE start(SetupJob& job, DWORD& threadId);

private:
  static DWORD WINAPI threadMain(LPVOID parameter);
  SetupJob& job_;
};

} // namespace setup
