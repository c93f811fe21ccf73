#include "stream_analysis.h"

#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::size_t kLongestGaps = 20;

} // namespace

IntervalStats intervalStats(const std::vector<std::int64_t>& timesNs, double nominalUs) {
  IntervalStats s;
  s.nominalUs = nominalUs;
  // Bins in multiples of the nominal period.
  const double edges[] = {0.25, 0.5, 0.75, 0.9, 1.1, 1.25, 1.5, 2.0, 3.0};
  constexpr std::size_t kBins = std::size(edges) + 1;
  std::vector<std::int64_t> counts(kBins, 0);
  double sum = 0;
  double squares = 0;
  for (std::size_t i = 1; i < timesNs.size(); ++i) {
    const double us = static_cast<double>(timesNs[i] - timesNs[i - 1]) / 1000.0;
    s.minUs = s.count == 0 ? us : std::min(s.minUs, us);
    s.maxUs = std::max(s.maxUs, us);
    sum += us;
    squares += us * us;
    ++s.count;
    if (nominalUs > 0 && us > 2.0 * nominalUs) {
      ++s.late;
      s.longestGaps.push_back({timesNs[i], us});
      std::sort(s.longestGaps.begin(), s.longestGaps.end(),
                [](const IntervalStats::Gap& a, const IntervalStats::Gap& b) { return a.us > b.us; });
      if (s.longestGaps.size() > kLongestGaps) {
        s.longestGaps.pop_back();
      }
    }
    const double ratio = nominalUs > 0 ? us / nominalUs : 0;
    counts[static_cast<std::size_t>(std::upper_bound(std::begin(edges), std::end(edges), ratio) -
                                    std::begin(edges))]++;
  }
  if (s.count > 0) {
    s.meanUs = sum / static_cast<double>(s.count);
    s.stddevUs = std::sqrt(std::max(0.0, squares / static_cast<double>(s.count) - s.meanUs * s.meanUs));
  }
  for (std::size_t b = 0; b < kBins; ++b) {
    char label[32];
    if (b == 0) {
      std::snprintf(label, sizeof label, "< %.2f", edges[0]);
    } else if (b == kBins - 1) {
      std::snprintf(label, sizeof label, ">= %.2f", edges[b - 1]);
    } else {
      std::snprintf(label, sizeof label, "%.2f-%.2f", edges[b - 1], edges[b]);
    }
    s.histogram.push_back({label, counts[b]});
  }
  return s;
}

namespace {

// Frames of a recording that must equal the signal for it to count as found (again).
constexpr std::int64_t kWindow = 64;
// Samples hashed together to find where the signal comes back; also the shortest run that
// counts as a return where the recording or what was played ends sooner than a window.
constexpr std::int64_t kKey = 4;

// One loopback pair: what an input recorded and what its output played.
class Pair {
public:
  Pair(const std::vector<std::uint8_t>& recording, std::int32_t sampleBytes, const TestSignal& signal,
       std::int32_t output, std::int64_t playedFrames)
      : recording_(recording), sampleBytes_(sampleBytes), signal_(signal), output_(output),
        frames_(static_cast<std::int64_t>(recording.size()) / sampleBytes), playedFrames_(playedFrames) {}

  std::int64_t frames() const { return frames_; }
  std::int64_t playedFrames() const { return playedFrames_; }
  std::int32_t recorded(std::int64_t n) const {
    return readSample(recording_.data() + n * sampleBytes_, sampleBytes_);
  }
  std::int32_t played(std::int64_t n) const { return signal_.sample(output_, n); }

  // The first played frame whose sample is not 0; -1 when the output plays silence only.
  std::int64_t firstSound() const {
    for (std::int64_t n = 0; n < playedFrames_; ++n) {
      if (played(n) != 0) {
        return n;
      }
    }
    return -1;
  }

  // Whether the recording from frame r on is the signal from played frame p on: a window of
  // equal frames (or fewer, at least kKey, where either ends first) that holds some sound, since
  // silence would match any silence and place nothing.
  bool returnsAt(std::int64_t r, std::int64_t p) const {
    std::int64_t i = 0;
    bool sound = false;
    for (; i < kWindow && r + i < frames_ && p + i < playedFrames_; ++i) {
      const std::int32_t sample = recorded(r + i);
      if (sample != played(p + i)) {
        return false;
      }
      sound = sound || sample != 0;
    }
    return sound && (i == kWindow || i >= kKey);
  }

  std::uint64_t key(std::int64_t n, bool ofRecording) const {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::int64_t k = 0; k < kKey; ++k) {
      const std::int32_t sample = ofRecording ? recorded(n + k) : played(n + k);
      hash = (hash ^ static_cast<std::uint32_t>(sample)) * 1099511628211ull;
    }
    return hash;
  }

private:
  const std::vector<std::uint8_t>& recording_;
  std::int32_t sampleBytes_;
  const TestSignal& signal_;
  std::int32_t output_;
  std::int64_t frames_;
  std::int64_t playedFrames_;
};

struct Alignment {
  std::int64_t recorded = -1;
  std::int64_t played = -1;
};

// Where the signal comes back after it stopped matching at recorded frame `from`, played frame
// `playedFrom`: the first recorded frame within `reach` of `from` that returnsAt a played frame
// within `reach` of `playedFrom` (the earliest such played frame). The recording may hold
// silence the device played when it ran short, and may skip played frames that were lost.
Alignment findReturn(const Pair& pair, std::int64_t from, std::int64_t playedFrom, std::int64_t reach) {
  std::vector<std::pair<std::uint64_t, std::int64_t>> keys;
  for (std::int64_t p = playedFrom; p + kKey <= pair.playedFrames() && p < playedFrom + reach; ++p) {
    keys.emplace_back(pair.key(p, false), p);
  }
  std::sort(keys.begin(), keys.end());
  for (std::int64_t r = from; r + kKey <= pair.frames() && r < from + reach; ++r) {
    const std::uint64_t key = pair.key(r, true);
    for (auto it = std::lower_bound(keys.begin(), keys.end(), std::make_pair(key, std::int64_t{0}));
         it != keys.end() && it->first == key; ++it) {
      if (pair.returnsAt(r, it->second)) {
        return {r, it->second};
      }
    }
  }
  return {};
}

// The recording from frame n to its end is silence, and no longer than `reach`: the device ran
// short as the stream ended, and the recording stops before anything could come back.
bool endsInShortSilence(const Pair& pair, std::int64_t n, std::int64_t reach) {
  if (pair.frames() - n > reach) {
    return false;
  }
  for (; n < pair.frames(); ++n) {
    if (pair.recorded(n) != 0) {
      return false;
    }
  }
  return true;
}

} // namespace

LoopbackResult checkLoopback(const std::vector<std::uint8_t>& recording, std::int32_t sampleBytes,
                             const TestSignal& signal, std::int32_t input, std::int32_t output,
                             std::int64_t playedFrames, std::int32_t rate) {
  LoopbackResult r;
  r.input = input;
  r.output = output;
  if (playedFrames <= 0) {
    return r;
  }
  const Pair pair(recording, sampleBytes, signal, output, playedFrames);
  const std::int64_t frames = pair.frames();
  // The lag is found where the signal first sounds: silence at its start looks like the
  // silence the device returns before anything played comes back, and would match at once.
  const std::int64_t sound = pair.firstSound();
  if (sound < 0) {
    r.silent = true;
    return r;
  }
  const std::int64_t window = std::min(kWindow, playedFrames - sound);
  for (std::int64_t at = sound; at + window <= frames && !r.found; ++at) {
    std::int64_t i = 0;
    while (i < window && pair.recorded(at + i) == pair.played(sound + i)) {
      ++i;
    }
    if (i == window) {
      r.found = true;
      r.lag = at - sound;
    }
  }
  const std::int64_t reach = std::max(rate, 1);
  std::int64_t n = r.lag;
  std::int64_t p = 0;
  if (!r.found) {
    // The opening was lost: where the signal appears within the first second, the frames
    // before it are a gap.
    const Alignment back = findReturn(pair, sound, sound, reach);
    if (back.recorded < 0) {
      return r;
    }
    r.found = true;
    r.lag = back.recorded - back.played;
    r.gaps = 1;
    r.firstMismatch = sound;
    r.mismatches = back.played - sound;
    n = back.recorded;
    p = back.played;
  }
  while (n < frames && p < playedFrames) {
    if (pair.recorded(n) == pair.played(p)) {
      ++n;
      ++p;
      ++r.compared;
      continue;
    }
    ++r.gaps;
    if (r.firstMismatch < 0) {
      r.firstMismatch = p;
    }
    const Alignment back = findReturn(pair, n, p, reach);
    if (back.recorded < 0) {
      r.cameBack = endsInShortSilence(pair, n, reach);
      r.compared += frames - n;
      r.mismatches += frames - n;
      break;
    }
    r.compared += back.recorded - n;
    r.mismatches += std::max(back.recorded - n, back.played - p);
    n = back.recorded;
    p = back.played;
  }
  return r;
}
