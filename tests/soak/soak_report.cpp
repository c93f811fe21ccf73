/*
 * Prints the end-of-run report from a SoakResult and decides the verdict. It reads per-kind event
 * counts and longest recoveries from the event book, the host's and the loopback check's figures,
 * and the book's still-open windows. Every failure found is printed before the final PASS or FAIL
 * line.
 */
#include "soak_report.h"

#include <algorithm>
#include <cstdio>

namespace soak {

bool printReport(const SoakResult& r) {
  const auto counts = r.book.counts();
  const auto recoveries = r.book.longestRecoveries();
  std::printf("Soak            %.0f s, seed %llu\n", r.seconds, static_cast<unsigned long long>(r.seed));
  std::printf("Stream          %lld switches in %lld runs, %lld frames played\n",
              static_cast<long long>(r.switches), static_cast<long long>(r.host.runs),
              static_cast<long long>(r.framesPlayed));
  std::printf("Driver          created %lld times, released %lld times\n",
              static_cast<long long>(r.host.creations), static_cast<long long>(r.host.releases));
  std::printf("Events survived (longest recovery after each: buffers, frames)\n");
  // The longest recovery starts from a default Recovery. A kind replaces it only when its frames
  // are strictly greater, so on a tie the earlier kind is kept; if no kind exceeds it, kind 0's
  // name is printed.
  Recovery longest;
  std::size_t longestKind = 0;
  for (std::size_t k = 0; k < kEventKinds; ++k) {
    std::printf("  %-42s %7lld   %5lld  %7lld\n", eventName(static_cast<Event>(k)),
                static_cast<long long>(counts[k]), static_cast<long long>(recoveries[k].buffers),
                static_cast<long long>(recoveries[k].frames));
    if (recoveries[k].frames > longest.frames) {
      longest = recoveries[k];
      longestKind = k;
    }
  }
  std::printf("Resets          %lld reset requests answered\n",
              static_cast<long long>(r.host.resetsAnswered));
  std::printf("Recovery        longest %lld buffers (%lld frames), after \"%s\"; allowed %lld frames\n",
              static_cast<long long>(longest.buffers), static_cast<long long>(longest.frames),
              eventName(static_cast<Event>(longestKind)), static_cast<long long>(kRecoveryFrames));
  const LoopbackFigures& l = r.loopback;
  std::printf("Loopback        %lld buffers, %lld samples checked; outside fault windows %lld compared, %lld "
              "differ\n",
              static_cast<long long>(l.buffers), static_cast<long long>(l.samples),
              static_cast<long long>(l.comparedOutside), static_cast<long long>(l.differingOutside));
  if (!l.firstDifference.empty()) {
    std::printf("                first difference at %s\n", l.firstDifference.c_str());
  }
  // This line is printed only when some buffers had no loopback channels or some run was crippled,
  // so a clean run omits it.
  if (l.uncheckable > 0 || r.host.crippledRuns > 0) {
    std::printf("                %lld buffers without loopback channels (%lld runs crippled by a kernel "
                "failure at start, then reloaded)\n",
                static_cast<long long>(l.uncheckable), static_cast<long long>(r.host.crippledRuns));
  }
  std::printf("Leaks           %lld checks after releases: %zu found\n",
              static_cast<long long>(r.host.leakChecks), r.host.leaks.size());
  for (const std::string& leak : r.host.leaks) {
    std::printf("  %s\n", leak.c_str());
  }
  for (const std::string& failure : r.host.failures) {
    std::printf("Failure         %s\n", failure.c_str());
  }
  // Each event kind whose window was opened but never closed counts as a failure.
  const std::vector<Event> open = r.book.openWindows();
  for (const Event kind : open) {
    std::printf("Failure         a window of \"%s\" never closed\n", eventName(kind));
  }
  if (r.lostBuffers > 0) {
    std::printf("Failure         the check had no room for %lld captured buffers\n",
                static_cast<long long>(r.lostBuffers));
  }
  // A pass needs at least one switch and at least one comparison outside fault windows. A run that
  // compared nothing fails even though nothing differed.
  const bool passed = r.switches > 0 && l.comparedOutside > 0 && l.differingOutside == 0 &&
                      r.host.leaks.empty() && r.host.failures.empty() && open.empty() && r.lostBuffers == 0;
  std::printf("Result          %s\n", passed ? "PASS" : "FAIL");
  return passed;
}

} // namespace soak
