// The loopback check of the test host: recordings that equal what was played, ones the device
// ran short in (silence, then the signal goes on), ones that lost captured frames, ones whose
// opening was lost or that end in silence, and ones that are simply wrong; and the longest
// gaps between switches.
#include "stream_analysis.h"
#include "test_signal.h"
#include "wav_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::int32_t kRate = 48000;
constexpr std::int32_t kBytes = 2;
constexpr std::int64_t kPlayed = 20000;

// Noise that never repeats within the recordings here: a gap can only be bridged where the
// signal really comes back, never at an earlier period as with a sine.
std::int32_t noise(std::uint32_t seed, std::int64_t n) {
  std::uint32_t x = static_cast<std::uint32_t>(n) * 2654435761u + seed;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return static_cast<std::int16_t>(x & 0xffff);
}

std::unique_ptr<TestSignal> noiseSignal() {
  WavData wav;
  wav.channels = 1;
  wav.rate = kRate;
  wav.bits = 16;
  wav.samples.resize(static_cast<std::size_t>(3 * kRate) * kBytes);
  for (std::int64_t n = 0; n < 3 * kRate; ++n) {
    writeSample(wav.samples.data() + n * kBytes, kBytes, noise(1, n));
  }
  return makeWavSignal(std::move(wav), 16);
}

// A piece of a recording: played frames [from, to) of the signal, `silence` frames of 0, or
// `other` frames of something that was never played.
struct Piece {
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::int64_t silence = 0;
  std::int64_t other = 0;
};
Piece played(std::int64_t from, std::int64_t to) { return {from, to, 0, 0}; }
Piece silence(std::int64_t frames) { return {0, 0, frames, 0}; }
Piece other(std::int64_t frames) { return {0, 0, 0, frames}; }

std::vector<std::uint8_t> recordingOf(const TestSignal& signal, const std::vector<Piece>& pieces) {
  std::vector<std::int32_t> samples;
  for (const Piece& piece : pieces) {
    for (std::int64_t n = piece.from; n < piece.to; ++n) {
      samples.push_back(signal.sample(0, n));
    }
    samples.insert(samples.end(), static_cast<std::size_t>(piece.silence), 0);
    for (std::int64_t n = 0; n < piece.other; ++n) {
      samples.push_back(noise(7, n));
    }
  }
  std::vector<std::uint8_t> bytes(samples.size() * kBytes);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    writeSample(bytes.data() + i * kBytes, kBytes, samples[i]);
  }
  return bytes;
}

struct LoopbackCase {
  std::string what;
  std::vector<Piece> recording;
  std::int64_t playedFrames;
  bool found;
  std::int64_t lag;
  std::int64_t gaps;
  std::int64_t mismatches;
  std::int64_t firstMismatch;
  bool cameBack;
};

TEST(LoopbackCheck, GapsAreFoundCountedAndBridgedWhereTheSignalComesBack) {
  const std::vector<LoopbackCase> cases = {
      {"bit-exact after the lag", {silence(300), played(0, kPlayed)}, kPlayed, true, 300, 0, 0, -1, true},
      {"the device ran short: silence, then the signal goes on",
       {silence(100), played(0, 5000), silence(96), played(5000, kPlayed)},
       kPlayed,
       true,
       100,
       1,
       96,
       5000,
       true},
      {"captured frames were lost: the recording skips ahead",
       {silence(100), played(0, 7000), played(7500, kPlayed)},
       kPlayed,
       true,
       100,
       1,
       500,
       7000,
       true},
      {"wrong samples in place of played ones, then the signal again",
       {silence(10), played(0, 4000), other(200), played(4200, kPlayed)},
       kPlayed,
       true,
       10,
       1,
       200,
       4000,
       true},
      {"several gaps of each kind",
       {silence(50), played(0, 3000), silence(32), played(3000, 9000), played(9100, 15000), silence(64),
        played(15000, kPlayed)},
       kPlayed,
       true,
       50,
       3,
       32 + 100 + 64,
       3000,
       true},
      {"a gap at the start: the opening was lost",
       {silence(100), played(700, kPlayed)},
       kPlayed,
       true,
       100 - 700,
       1,
       700,
       0,
       true},
      {"a gap at the end: the device played silence as the stream ended",
       {silence(100), played(0, 19000), silence(1000)},
       kPlayed,
       true,
       100,
       1,
       1000,
       19000,
       true},
      {"a recording that stops before the last played frames has no gap",
       {silence(100), played(0, kPlayed - 2)},
       kPlayed,
       true,
       100,
       0,
       0,
       -1,
       true},
      {"wrong from some point on: the signal does not come back",
       {played(0, 4000), other(2 * kRate)},
       4000 + 2 * kRate,
       true,
       0,
       1,
       2 * kRate,
       4000,
       false},
      {"more than a second of silence at the end is not a gap the signal comes back from",
       {played(0, 4000), silence(2 * kRate)},
       4000 + 2 * kRate,
       true,
       0,
       1,
       2 * kRate,
       4000,
       false},
      {"wrong throughout: the signal is never found",
       {silence(100), other(kPlayed)},
       kPlayed,
       false,
       0,
       0,
       0,
       -1,
       true},
  };
  const auto signal = noiseSignal();
  for (const LoopbackCase& c : cases) {
    SCOPED_TRACE(c.what);
    const LoopbackResult r =
        checkLoopback(recordingOf(*signal, c.recording), kBytes, *signal, 0, 0, c.playedFrames, kRate);
    EXPECT_EQ(r.found, c.found);
    EXPECT_FALSE(r.silent);
    EXPECT_EQ(r.lag, c.lag);
    EXPECT_EQ(r.gaps, c.gaps);
    EXPECT_EQ(r.mismatches, c.mismatches);
    EXPECT_EQ(r.firstMismatch, c.firstMismatch);
    EXPECT_EQ(r.cameBack, c.cameBack);
  }
}

TEST(LoopbackCheck, ComparedCountsTheRecordedFramesFromTheLagOn) {
  const auto signal = noiseSignal();
  const LoopbackResult exact = checkLoopback(recordingOf(*signal, {silence(300), played(0, kPlayed)}), kBytes,
                                             *signal, 0, 0, kPlayed, kRate);
  EXPECT_EQ(exact.compared, kPlayed);
  const LoopbackResult shortOnce = checkLoopback(
      recordingOf(*signal, {silence(300), played(0, 5000), silence(96), played(5000, kPlayed - 96)}), kBytes,
      *signal, 0, 0, kPlayed, kRate);
  EXPECT_EQ(shortOnce.compared, kPlayed) << "the recording ends where it would without the gap";
}

TEST(LoopbackCheck, ASineComesBackAtAnyOfItsPeriodsAfterLostFrames) {
  // Channel 0 at 250 Hz repeats every 192 frames: frames lost in whole periods cannot be told
  // from a stream that lost none, and any other loss is one gap of the frames it skipped.
  const auto sine = makeSine(1, kRate, 16);
  const LoopbackResult whole =
      checkLoopback(recordingOf(*sine, {silence(40), played(0, 6000), played(6000 + 3 * 192, kPlayed)}),
                    kBytes, *sine, 0, 0, kPlayed, kRate);
  EXPECT_EQ(whole.gaps, 0);
  const LoopbackResult part =
      checkLoopback(recordingOf(*sine, {silence(40), played(0, 6000), played(6050, kPlayed)}), kBytes, *sine,
                    0, 0, kPlayed, kRate);
  EXPECT_EQ(part.gaps, 1);
  EXPECT_TRUE(part.cameBack);
  EXPECT_EQ(part.mismatches, 50);
}

TEST(SwitchIntervals, TheLongestLateOnesFirstAndNoMoreThanTwenty) {
  std::vector<std::int64_t> times;
  std::int64_t now = 0;
  for (int i = 0; i < 300; ++i) {
    now += i % 10 == 9 ? 1'000'000 + i * 10'000 : 100'000; // every tenth interval is late
    times.push_back(now);
  }
  const IntervalStats s = intervalStats(times, 100.0);
  EXPECT_EQ(s.late, 30);
  ASSERT_EQ(s.longestGaps.size(), 20u);
  EXPECT_DOUBLE_EQ(s.longestGaps.front().us, 3990.0);
  EXPECT_EQ(s.longestGaps.front().endNs, times[299]);
  EXPECT_DOUBLE_EQ(s.longestGaps.back().us, 2090.0);
}

} // namespace
