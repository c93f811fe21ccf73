/*
 * Runs a job's run() on its own thread. startJob creates an InstallThread, which stores itself in
 * thread_ and sets begun_ before running, while the caller waits for begun_. When run() returns,
 * the thread object deletes itself and clears thread_, ending jobRunning. stopJob repeats WM_QUIT
 * until then and joins the thread.
 */
#include <setup/setup_job.h>

namespace setup {

SetupJob::~SetupJob() { stopJob(); }

void SetupJob::startJob() {
  if (jobRunning()) {
    return;
  }
  // Closes the handle of a worker that has already finished before a new one starts.
  stopJob();
  begun_ = false;
  DWORD threadId = 0;
  handle_ = InstallThread::start(*this, threadId);
  if (handle_ == nullptr) {
    return;
  }
  // Polls every 10 ms, which guarantees that thread_ was set before jobRunning is used.
  while (!begun_.load()) {
    Sleep(10);
  }
}

void SetupJob::stopJob() {
  if (handle_ == nullptr) {
    return;
  }
  const DWORD threadId = GetThreadId(handle_);
  while (jobRunning()) {
    // Repeated every 10 ms until the worker clears thread_; the join below then waits for the
    // thread's exit.
    PostThreadMessageA(threadId, WM_QUIT, 0, 0);
    Sleep(10);
  }
  WaitForSingleObject(handle_, INFINITE);
  CloseHandle(handle_);
  handle_ = nullptr;
}

InstallThread::~InstallThread() { job_.thread_ = nullptr; }

HANDLE InstallThread::start(SetupJob& job, DWORD& threadId) {
  auto* thread = new InstallThread(job);
  const HANDLE handle = CreateThread(nullptr, 0, threadMain, thread, 0, &threadId);
  if (handle == nullptr) {
    delete thread;
  }
  return handle;
}

DWORD WINAPI InstallThread::threadMain(LPVOID parameter) {
  auto* thread = static_cast<InstallThread*>(parameter);
  SetupJob& job = thread->job_;
  job.thread_ = thread;
  job.begun_ = true;
  job.run();
  delete thread;
  return 0;
}

} // namespace setup
