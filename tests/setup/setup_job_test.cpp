// The worker-thread job: begun and ended are seen however short the job is.
#include <setup/setup_job.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class CountingJob final : public setup::SetupJob {
public:
  ~CountingJob() override { stopJob(); }
  std::atomic<int> runs{0};
  HANDLE release = CreateEventA(nullptr, TRUE, TRUE, nullptr);

protected:
  void run() override {
    WaitForSingleObject(release, INFINITE);
    ++runs;
  }
};

TEST(SetupJob, AJobThatEndsAtOnceIsSeenBegunAndEnded) {
  CountingJob job;
  for (int i = 1; i <= 20; ++i) {
    job.startJob(); // returns although the worker may be gone before it looks
    while (job.jobRunning()) {
      Sleep(1);
    }
    job.stopJob();
    EXPECT_EQ(job.runs, i);
  }
  CloseHandle(job.release);
}

TEST(SetupJob, RunsOneWorkerAtATime) {
  CountingJob job;
  ResetEvent(job.release);
  job.startJob();
  EXPECT_TRUE(job.jobRunning());
  job.startJob(); // a worker runs already: nothing happens
  SetEvent(job.release);
  job.stopJob();
  EXPECT_FALSE(job.jobRunning());
  EXPECT_EQ(job.runs, 1);
  CloseHandle(job.release);
}

} // namespace
