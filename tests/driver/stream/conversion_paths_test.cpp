// Every member on every instruction set this machine runs, against the plain reference:
// frame counts that leave a tail after the last whole block of every set, every channel
// count, host buffers whose samples end where their slack begins and a stream that ends at
// its last sample (a read or write past either shows under AddressSanitizer, a write past
// the stream also in the guard bytes after it).
#include <driver/stream/convert_members.h>
#include <driver/stream/sample_converter.h>

#include "reference_conversion.h"
#include "stream_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cpuid.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using reference::Bytes;
using stream_test::randomBytes;
using stream_test::randomHostBuffers;
using stream_test::samplesOf;

constexpr int kFrameCounts[] = {1, 3, 7, 31, 33, 257};
constexpr int kHostBits[] = {16, 24, 32};
constexpr int kMostChannels = 8;

const char* nameOf(ConversionPath path) {
  switch (path) {
  case ConversionPath::Scalar:
    return "scalar";
  case ConversionPath::Sse2:
    return "SSE2";
  case ConversionPath::Ssse3:
    return "SSSE3";
  case ConversionPath::Avx2:
    return "AVX2";
  }
  return "?";
}

std::vector<ConversionPath> machinePaths() {
  std::vector<ConversionPath> paths;
  for (int p = 0; p <= static_cast<int>(machinePath()); ++p) {
    paths.push_back(static_cast<ConversionPath>(p));
  }
  return paths;
}

// Where two byte strings first differ, for a message that stays short.
std::string difference(const Bytes& got, const Bytes& expected) {
  if (got == expected) {
    return {};
  }
  const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  return "first difference at byte " + std::to_string(at.first - got.begin()) + " of " +
         std::to_string(expected.size());
}

std::string difference(const reference::Channels& got, const reference::Channels& expected) {
  for (std::size_t c = 0; c < expected.size(); ++c) {
    if (const std::string d = difference(got[c], expected[c]); !d.empty()) {
      return "channel " + std::to_string(c) + ": " + d;
    }
  }
  return {};
}

// Runs check for every pair of formats, dither on and off, channel count and frame count.
template <class Check>
void forEveryShape(Check check) {
  for (const reference::DeviceFormat& device : reference::deviceFormats()) {
    for (int hostBits : kHostBits) {
      for (bool dither : {false, true}) {
        for (int channels = 1; channels <= kMostChannels; ++channels) {
          for (int frames : kFrameCounts) {
            SCOPED_TRACE(std::string(device.name) + " / H" + std::to_string(hostBits) +
                         (dither ? " dithered, " : ", ") + std::to_string(channels) + " channels × " +
                         std::to_string(frames) + " frames");
            check(device, hostBits, dither, channels, frames);
          }
        }
      }
    }
  }
}

TEST(ConversionPaths, CaptureOnEverySetMatchesTheReference) {
  std::mt19937 rng(31);
  forEveryShape(
      [&rng](const reference::DeviceFormat& device, int hostBits, bool dither, int channels, int frames) {
        Bytes stream = randomBytes(static_cast<std::size_t>(frames * channels * device.bytes), rng);
        const Bytes sent = stream;
        reference::Noise noise;
        const reference::Channels expected =
            reference::toHost(device, hostBits, stream, channels, frames, dither, noise);
        for (ConversionPath path : machinePaths()) {
          SCOPED_TRACE(nameOf(path));
          SampleConverter converter;
          ASSERT_TRUE(converter.setup(stream.data(), channels, device.bits, frames, device.bigEndian24,
                                      device.msbLsbMid24, false));
          ASSERT_EQ(converter.usePath(path), path);
          std::vector<ChannelBuffer> host = randomHostBuffers(channels, hostBits, frames, rng);
          ASSERT_TRUE(converter.toHost(host.data(), channels, dither));
          EXPECT_EQ(difference(samplesOf(host), expected), "");
          EXPECT_EQ(difference(stream, sent), "");
        }
      });
}

TEST(ConversionPaths, PlaybackOnEverySetMatchesTheReference) {
  constexpr std::size_t kGuard = 16;
  std::mt19937 rng(32);
  forEveryShape(
      [&rng](const reference::DeviceFormat& device, int hostBits, bool dither, int channels, int frames) {
        const std::vector<ChannelBuffer> host = randomHostBuffers(channels, hostBits, frames, rng);
        reference::Noise noise;
        const Bytes converted = reference::fromHost(device, hostBits, samplesOf(host), frames, dither, noise);
        for (ConversionPath path : machinePaths()) {
          SCOPED_TRACE(nameOf(path));
          Bytes stream = randomBytes(converted.size() + kGuard, rng);
          Bytes expected = converted;
          expected.insert(expected.end(), stream.end() - kGuard, stream.end());
          SampleConverter converter;
          ASSERT_TRUE(converter.setup(stream.data(), channels, device.bits, frames, device.bigEndian24,
                                      device.msbLsbMid24, false));
          ASSERT_EQ(converter.usePath(path), path);
          ASSERT_TRUE(converter.fromHost(host.data(), channels, dither));
          EXPECT_EQ(difference(stream, expected), "");
        }
      });
}

// The buffer switch converts on stream bytes followed by slack (a ring's, or the transfer
// buffer's): the last block then goes where it lies, and may read and overwrite the slack,
// but no byte after it.
TEST(ConversionPaths, StreamsWithSlackConvertAsWithout) {
  constexpr std::size_t kGuard = 16;
  std::mt19937 rng(34);
  forEveryShape([&rng](const reference::DeviceFormat& device, int hostBits, bool dither, int channels,
                       int frames) {
    const std::size_t bytes = static_cast<std::size_t>(frames * channels * device.bytes);
    Bytes stream = randomBytes(bytes + kStreamSlack + kGuard, rng);
    const Bytes sent = stream;
    const Bytes sentSamples(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(bytes));
    std::vector<ChannelBuffer> host = randomHostBuffers(channels, hostBits, frames, rng);
    const std::vector<ChannelBuffer> source = randomHostBuffers(channels, hostBits, frames, rng);
    reference::Noise captureNoise;
    const reference::Channels captured =
        reference::toHost(device, hostBits, sentSamples, channels, frames, dither, captureNoise);
    reference::Noise playbackNoise;
    const Bytes played =
        reference::fromHost(device, hostBits, samplesOf(source), frames, dither, playbackNoise);
    std::uint8_t* samples[kMostChannels];
    const HostChannels described = describeChannels(host.data(), channels, samples);
    std::uint8_t* sourceSamples[kMostChannels];
    const HostChannels describedSource = describeChannels(source.data(), channels, sourceSamples);
    for (ConversionPath path : machinePaths()) {
      SCOPED_TRACE(nameOf(path));
      SampleConverter capture;
      ASSERT_TRUE(capture.setup(nullptr, channels, device.bits, frames, device.bigEndian24,
                                device.msbLsbMid24, true));
      ASSERT_EQ(capture.usePath(path), path);
      ASSERT_TRUE(capture.toHost(stream.data(), described, dither));
      EXPECT_EQ(difference(samplesOf(host), captured), "");
      EXPECT_EQ(difference(stream, sent), "");

      SampleConverter playback;
      ASSERT_TRUE(playback.setup(nullptr, channels, device.bits, frames, device.bigEndian24,
                                 device.msbLsbMid24, true));
      ASSERT_EQ(playback.usePath(path), path);
      Bytes out = randomBytes(stream.size(), rng);
      const Bytes guard(out.end() - kGuard, out.end());
      ASSERT_TRUE(playback.fromHost(describedSource, out.data(), dither));
      EXPECT_EQ(difference(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(bytes)), played), "");
      EXPECT_EQ(difference(Bytes(out.end() - kGuard, out.end()), guard), "");
    }
  });
}

// Halves of fewer frames than the stream holds convert into its first bytes only: the slack
// follows the stream's end, not theirs, so the bytes between stay as they were.
TEST(ConversionPaths, PlaybackOfFewerFramesLeavesTheStreamsLastBytesWithSlack) {
  std::mt19937 rng(36);
  for (const reference::DeviceFormat& device : reference::deviceFormats()) {
    for (int frames : {29, 64}) {
      SCOPED_TRACE(std::string(device.name) + ", " + std::to_string(frames) + " frames");
      constexpr int kChannels = 8;
      const std::size_t bytes = static_cast<std::size_t>((frames + 2) * kChannels * device.bytes);
      const std::size_t converted = static_cast<std::size_t>(frames * kChannels * device.bytes);
      Bytes stream = randomBytes(bytes + kStreamSlack, rng);
      const Bytes before = stream;
      SampleConverter converter;
      ASSERT_TRUE(converter.setup(stream.data(), kChannels, device.bits, frames + 2, device.bigEndian24,
                                  device.msbLsbMid24, false));
      const std::vector<ChannelBuffer> host = randomHostBuffers(kChannels, 24, frames, rng);
      std::uint8_t* samples[kChannels];
      ASSERT_TRUE(
          converter.fromHost(describeChannels(host.data(), kChannels, samples), stream.data(), false));
      EXPECT_FALSE(converter.fillsStream(describeChannels(host.data(), kChannels, samples), false));
      reference::Noise noise;
      EXPECT_EQ(difference(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(converted)),
                           reference::fromHost(device, 24, samplesOf(host), frames, false, noise)),
                "");
      EXPECT_EQ(difference(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(converted), stream.end()),
                           Bytes(before.begin() + static_cast<std::ptrdiff_t>(converted), before.end())),
                "");
    }
  }
}

// A converter keeps the member it chose until the host's width or the dither changes.
TEST(ConversionPaths, AConverterFollowsChangesOfWidthAndDither) {
  const reference::DeviceFormat& device = reference::deviceFormat("D24");
  constexpr int kChannels = 4;
  constexpr int kFrames = 33;
  std::mt19937 rng(35);
  SampleConverter converter;
  Bytes stream = randomBytes(static_cast<std::size_t>(kFrames * kChannels * device.bytes), rng);
  ASSERT_TRUE(converter.setup(stream.data(), kChannels, device.bits, kFrames, device.bigEndian24,
                              device.msbLsbMid24, false));
  reference::Noise noise;
  const struct {
    int hostBits;
    bool dither;
  } calls[] = {{16, false}, {16, true}, {32, true}, {24, false}, {16, true}, {16, false}};
  for (const auto& call : calls) {
    SCOPED_TRACE(std::to_string(call.hostBits) + (call.dither ? " dithered" : ""));
    std::vector<ChannelBuffer> host = randomHostBuffers(kChannels, call.hostBits, kFrames, rng);
    const reference::Channels expected =
        reference::toHost(device, call.hostBits, stream, kChannels, kFrames, call.dither, noise);
    ASSERT_TRUE(converter.toHost(host.data(), kChannels, call.dither));
    EXPECT_EQ(difference(samplesOf(host), expected), "");
  }
}

// A set that answered with a narrower set's member would pass the tests above without
// running: each set must have members of its own where it converts at all.
TEST(ConversionPaths, EachSetHasMembersOfItsOwn) {
  struct Case {
    ConversionPath path;
    DeviceFormat device;
    int hostBits;
  };
  const Case cases[] = {
      {ConversionPath::Sse2, DeviceFormat::D16, 16},     {ConversionPath::Sse2, DeviceFormat::D32, 16},
      {ConversionPath::Sse2, DeviceFormat::D16, 32},     {ConversionPath::Sse2, DeviceFormat::D32, 32},
      {ConversionPath::Ssse3, DeviceFormat::D24, 24},    {ConversionPath::Ssse3, DeviceFormat::D24be, 16},
      {ConversionPath::Ssse3, DeviceFormat::D24mix, 32}, {ConversionPath::Ssse3, DeviceFormat::D16, 24},
      {ConversionPath::Avx2, DeviceFormat::D20, 24},     {ConversionPath::Avx2, DeviceFormat::D32, 16},
      {ConversionPath::Avx2, DeviceFormat::D24mix, 24},  {ConversionPath::Avx2, DeviceFormat::D16, 32},
  };
  for (const Case& c : cases) {
    if (c.path > machinePath()) {
      continue;
    }
    const auto narrower = static_cast<ConversionPath>(static_cast<int>(c.path) - 1);
    for (int channels : {2, 4, 6, 8}) {
      SCOPED_TRACE(std::string(nameOf(c.path)) + ", device format " +
                   std::to_string(static_cast<int>(c.device)) + ", H" + std::to_string(c.hostBits) + ", " +
                   std::to_string(channels) + " channels");
      EXPECT_NE(findToHostMember(c.device, c.hostBits, false, channels, c.path),
                findToHostMember(c.device, c.hostBits, false, channels, narrower));
      EXPECT_NE(findFromHostMember(c.device, c.hostBits, false, channels, c.path),
                findFromHostMember(c.device, c.hostBits, false, channels, narrower));
    }
  }
}

// Dithered members, counts without a vector walk and 24-bit pairs without byte shuffles
// stay with the scalar member; a set adds nothing where a narrower one builds the same code.
TEST(ConversionPaths, TheRestStaysScalar) {
  struct Case {
    const char* what;
    DeviceFormat device;
    int hostBits;
    bool dither;
    int channels;
    ConversionPath path;
  };
  const Case cases[] = {
      {"dithered capture", DeviceFormat::D32, 16, true, 8, ConversionPath::Avx2},
      {"dithered capture", DeviceFormat::D24, 16, true, 2, ConversionPath::Ssse3},
      {"three channels", DeviceFormat::D16, 16, false, 3, ConversionPath::Avx2},
      {"one channel", DeviceFormat::D24, 24, false, 1, ConversionPath::Avx2},
      {"24-bit host on SSE2", DeviceFormat::D16, 24, false, 8, ConversionPath::Sse2},
      {"24-bit device on SSE2", DeviceFormat::D24be, 32, false, 8, ConversionPath::Sse2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ConversionPath path = std::min(c.path, machinePath());
    EXPECT_EQ(findToHostMember(c.device, c.hostBits, c.dither, c.channels, path),
              findToHostMember(c.device, c.hostBits, c.dither, c.channels, ConversionPath::Scalar));
  }
  // Playback dithers where it narrows from the host's width.
  EXPECT_EQ(findFromHostMember(DeviceFormat::D16, 32, true, 8, machinePath()),
            findFromHostMember(DeviceFormat::D16, 32, true, 8, ConversionPath::Scalar));
  // SSSE3 leaves the pairs without a 24-bit side to SSE2, whose code it would repeat.
  if (machinePath() >= ConversionPath::Ssse3) {
    EXPECT_EQ(findToHostMember(DeviceFormat::D32, 16, false, 8, ConversionPath::Ssse3),
              findToHostMember(DeviceFormat::D32, 16, false, 8, ConversionPath::Sse2));
    EXPECT_EQ(findFromHostMember(DeviceFormat::D16, 16, false, 4, ConversionPath::Ssse3),
              findFromHostMember(DeviceFormat::D16, 16, false, 4, ConversionPath::Sse2));
  }
}

// Whether the upper halves of the 256-bit registers hold anything (xgetbv 1 bit 2); false
// where the processor cannot tell.
bool upperHalvesInUse(bool& known) {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  known = __get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx) != 0 && (eax & 0x4) != 0;
  if (!known) {
    return false;
  }
  unsigned low = 0;
  unsigned high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
  return (low & 0x4) != 0;
}

// Code built for the baseline set runs slower after AVX code that leaves the upper halves
// dirty, the host's code after a buffer switch included: the AVX2 members clear them.
TEST(ConversionPaths, AvxMembersLeaveTheUpperHalvesClear) {
  bool known = false;
  if (machinePath() < ConversionPath::Avx2 || (upperHalvesInUse(known), !known)) {
    GTEST_SKIP() << "no AVX2, or the processor does not report register use";
  }
  std::mt19937 rng(33);
  for (int hostBits : kHostBits) {
    SCOPED_TRACE(hostBits);
    std::vector<std::uint8_t> stream = randomBytes(8 * 256 * 3, rng);
    SampleConverter converter;
    ASSERT_TRUE(converter.setup(stream.data(), 8, 24, 256, false, false, false));
    ASSERT_EQ(converter.usePath(ConversionPath::Avx2), ConversionPath::Avx2);
    std::vector<ChannelBuffer> host = randomHostBuffers(8, hostBits, 256, rng);
    ASSERT_FALSE(upperHalvesInUse(known));
    ASSERT_TRUE(converter.toHost(host.data(), 8, false));
    EXPECT_FALSE(upperHalvesInUse(known)) << "capture";
    ASSERT_TRUE(converter.fromHost(host.data(), 8, false));
    EXPECT_FALSE(upperHalvesInUse(known)) << "playback";
  }
}

// The processor's answer, checked against the compiler's own reading of it.
TEST(ConversionPaths, TheMachinesSetsAreFoundAndForcedSetsCapped) {
  __builtin_cpu_init();
  EXPECT_EQ(machinePath() >= ConversionPath::Sse2, __builtin_cpu_supports("sse2") != 0);
  EXPECT_EQ(machinePath() >= ConversionPath::Ssse3, __builtin_cpu_supports("ssse3") != 0);
  EXPECT_EQ(machinePath() >= ConversionPath::Avx2, __builtin_cpu_supports("avx2") != 0);

  SampleConverter converter;
  ASSERT_TRUE(converter.setup(nullptr, 2, 16, 8, false, false, true));
  EXPECT_EQ(converter.path(), machinePath());
  for (ConversionPath wanted :
       {ConversionPath::Avx2, ConversionPath::Ssse3, ConversionPath::Sse2, ConversionPath::Scalar}) {
    EXPECT_EQ(converter.usePath(wanted), std::min(wanted, machinePath())) << nameOf(wanted);
    EXPECT_EQ(converter.path(), std::min(wanted, machinePath())) << nameOf(wanted);
  }
  // A new setup asks for the machine's widest set again.
  ASSERT_TRUE(converter.setup(nullptr, 2, 16, 8, false, false, true));
  EXPECT_EQ(converter.path(), machinePath());
}

} // namespace
