#pragma once

#include "test_signal.h"

#include <cstdint>
#include <string>
#include <vector>

// Switch timing: the intervals between consecutive switches against the nominal period.
struct IntervalStats {
  std::int64_t count = 0;
  double nominalUs = 0;
  double minUs = 0;
  double meanUs = 0;
  double maxUs = 0;
  double stddevUs = 0;
  std::int64_t late = 0; // intervals longer than twice the nominal period
  struct Bin {
    std::string label;
    std::int64_t count;
  };
  std::vector<Bin> histogram;
  // The longest of the late intervals, longest first: when each ended (the time of the switch
  // that ended it, on the clock of the given times) and how long it was.
  struct Gap {
    std::int64_t endNs;
    double us;
  };
  std::vector<Gap> longestGaps;
};

IntervalStats intervalStats(const std::vector<std::int64_t>& timesNs, double nominalUs);

// What came back on one input against what its output played. Where the recording stops
// matching, the check looks for the signal again within a second (a device that ran short
// plays silence and then goes on; captured frames that were lost skip ahead): each stretch
// until it matches again is a gap. An opening that was lost is a gap at the start; a
// recording that ends in less than a second of silence ends in a gap.
struct LoopbackResult {
  std::int32_t input = 0;
  std::int32_t output = 0;
  bool found = false;        // the played signal was seen in the recording
  bool silent = false;       // the played signal has no sample other than 0: nothing to find
  std::int64_t lag = 0;      // recorded frame minus played frame where the signal (first) matched
  std::int64_t compared = 0; // recorded frames from there on, gaps included
  // Frames in the gaps: of each, the recorded frames that did not match or, where more, the
  // played frames that never came back. Everything from a mismatch on when the signal did not
  // come back.
  std::int64_t mismatches = 0;
  std::int64_t firstMismatch = -1; // the played frame where the first gap began
  std::int64_t gaps = 0;
  bool cameBack = true; // after every gap the signal matched again
};

LoopbackResult checkLoopback(const std::vector<std::uint8_t>& recording, std::int32_t sampleBytes,
                             const TestSignal& signal, std::int32_t input, std::int32_t output,
                             std::int64_t playedFrames, std::int32_t rate);
