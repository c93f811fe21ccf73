// How late this machine wakes periodic real-time threads, with none of the project's code in
// the way: a baseline for the real-time streaming run. Each thread sleeps to absolute
// deadlines one period apart, in SCHED_FIFO where the process may use it, and counts how
// late it woke. A streaming run needs at least two such threads (the kernel's transfers and
// the driver's streaming thread), so that is the default.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace {

// A negative lateUs, the default, turns the listing of single wake-ups off.
struct Options {
  double seconds = 10;
  int threads = 2;
  std::int64_t periodUs = 1000;
  int priority = 10;
  std::int64_t lateUs = -1; // wake-ups later than this are listed, with when they came
};

// atNs is when the thread actually woke (deadline plus lateness).
struct LateWakeup {
  std::int64_t atNs;
  std::int64_t lateNs;
};

// Each thread fills only its own Lateness, read by main after the joins.
struct Lateness {
  std::int64_t wakeups = 0;
  std::int64_t worstNs = 0;
  std::int64_t over2Ms = 0;
  std::int64_t over10Ms = 0;
  bool realtime = false;
  std::vector<LateWakeup> listed;
};

// The same clock the deadlines are slept to, so wall-clock changes never count as lateness.
std::int64_t nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void measure(const Options& options, Lateness& result) {
  sched_param parameter{};
  parameter.sched_priority = options.priority;
  // Fails without the right to real-time scheduling; the thread then runs under its normal policy
  // and is still measured.
  result.realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter) == 0;
  const std::int64_t period = options.periodUs * 1000;
  std::int64_t deadline = nowNs();
  // The loop runs while a deadline lies before end: 10 s at 1000 us gives 10,000 wake-ups per
  // thread.
  const std::int64_t end = deadline + static_cast<std::int64_t>(options.seconds * 1e9);
  while (deadline < end) {
    // Deadlines advance from the previous deadline, not from the wake time, so lateness does not
    // accumulate; after a stall, deadlines already past return at once and show as a run of
    // wake-ups each one period less late.
    deadline += period;
    const timespec at{static_cast<time_t>(deadline / 1'000'000'000),
                      static_cast<long>(deadline % 1'000'000'000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    const std::int64_t late = nowNs() - deadline;
    ++result.wakeups;
    // worstNs starts at 0, so only positive lateness raises it.
    result.worstNs = late > result.worstNs ? late : result.worstNs;
    // The thresholds are strict and independent: a wake-up 12 ms late counts in both.
    result.over2Ms += late > 2'000'000 ? 1 : 0;
    result.over10Ms += late > 10'000'000 ? 1 : 0;
    if (options.lateUs >= 0 && late > options.lateUs * 1000) {
      result.listed.push_back({deadline + late, late});
    }
  }
}

void usage() {
  std::puts("usage: wakeup-latency [--seconds S] [--threads N] [--period-us P] [--priority F] [--late-us L]\n"
            "Wakes N threads every P microseconds for S seconds (default 2 threads, 1000 us, 10 s)\n"
            "and reports how late each woke: the machine's own floor for real-time streaming.\n"
            "The threads run in SCHED_FIFO at priority F (default 10) where the process may.\n"
            "With --late-us, every wake-up later than L microseconds is listed as\n"
            "'late THREAD AT_NS LATE_US', AT_NS on the monotonic clock, so that a run beside\n"
            "another program can tell when the machine itself stalled.");
}

// Every option takes a value: a last option without one, or an unknown name, fails. --help exits
// with 0 as soon as it is reached.
bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      usage();
      std::exit(0);
    }
    if (i + 1 >= argc) {
      return false;
    }
    const char* value = argv[++i];
    if (name == "--seconds") {
      // atof, atoi and atoll give 0 for text that is not a number, which fails the check below for
      // seconds, threads, period and priority; --late-us 0 lists every wake-up past its deadline.
      options.seconds = std::atof(value);
    } else if (name == "--threads") {
      options.threads = std::atoi(value);
    } else if (name == "--period-us") {
      options.periodUs = std::atoll(value);
    } else if (name == "--priority") {
      options.priority = std::atoi(value);
    } else if (name == "--late-us") {
      options.lateUs = std::atoll(value);
    } else {
      return false;
    }
  }
  // Priority 1 to 99 is the SCHED_FIFO range on Linux.
  return options.seconds > 0 && options.threads > 0 && options.threads <= 64 && options.periodUs > 0 &&
         options.priority >= 1 && options.priority <= 99;
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    usage();
    return 2;
  }
  // Sized before any thread starts and never resized, so the references each thread holds stay
  // valid until the joins.
  std::vector<Lateness> results(static_cast<std::size_t>(options.threads));
  std::vector<std::thread> threads;
  for (Lateness& result : results) {
    threads.emplace_back([&options, &result] { measure(options, result); });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::printf("Wake-ups        %d threads every %lld us for %.0f s, nothing else of ours running\n",
              options.threads, static_cast<long long>(options.periodUs), options.seconds);
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Lateness& r = results[i];
    std::printf("  thread %-6zu %s: %lld wake-ups, worst %.3f ms late, %lld over 2 ms, %lld over 10 ms\n", i,
                r.realtime ? "SCHED_FIFO" : "normal    ", static_cast<long long>(r.wakeups), r.worstNs / 1e6,
                static_cast<long long>(r.over2Ms), static_cast<long long>(r.over10Ms));
  }
  for (std::size_t i = 0; i < results.size(); ++i) {
    for (const LateWakeup& late : results[i].listed) {
      // Lateness is printed in whole microseconds, truncated.
      std::printf("late %zu %lld %lld\n", i, static_cast<long long>(late.atNs),
                  static_cast<long long>(late.lateNs / 1000));
    }
  }
  return 0;
}
