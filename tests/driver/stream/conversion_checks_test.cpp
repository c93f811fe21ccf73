// What a conversion checks before it touches a sample, on a 2-channel 24-bit converter of 8
// frames (48 stream bytes).
#include <driver/stream/sample_converter.h>

#include "reference_conversion.h"
#include "stream_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

using reference::Bytes;

// Two channels of 8 frames at 3 stream bytes a sample: 2 × 8 × 3 = 48 bytes.
constexpr int kChannels = 2;
constexpr int kFrames = 8;

// A stream of random bytes, a converter set up on it, and one host buffer per entry of frames. The
// members are built in declaration order, so the stream exists before setup points the converter
// at it.
struct Rig {
  Bytes stream;
  SampleConverter converter;
  std::vector<ChannelBuffer> host;

  // frames[c] < 0 leaves buffer c without data.
  Rig(int deviceBits, const std::vector<int>& frames, const std::vector<int>& bits, std::mt19937& rng)
      : host(frames.size()) {
    // The stream is sized for 3 bytes a sample whatever deviceBits says, so the pairs with other
    // device widths still get a stream.
    stream = stream_test::randomBytes(static_cast<std::size_t>(kFrames * kChannels * 3), rng);
    converter.setup(stream.data(), kChannels, deviceBits, kFrames, false, false, false);
    for (std::size_t c = 0; c < frames.size(); ++c) {
      if (frames[c] >= 0) {
        // randomHostBuffers builds a single buffer here, which is moved into slot c. A slot whose
        // frames entry is negative stays default-constructed and has no data.
        host[c] = std::move(stream_test::randomHostBuffers(1, bits[c], frames[c], rng)[0]);
      }
    }
  }
};

// One call to try: its label, the frames and bits of each host buffer, the channel count passed to
// the converter, and whether the buffer array or nullptr is passed.
struct Call {
  const char* what;
  std::vector<int> frames;
  std::vector<int> bits;
  int count;
  bool withArray;
};

// Each call has the wrong buffer count, no array, or a buffer without data. Both directions, with
// and without dither, must return false.
TEST(ConversionChecks, RefusedCallsChangeNothing) {
  const Call calls[] = {
      {"fewer buffers than channels", {8, 8, 8}, {24, 24, 24}, 1, true},
      {"more buffers than channels", {8, 8, 8}, {24, 24, 24}, 3, true},
      {"no buffer array", {8, 8}, {24, 24}, 2, false},
      {"a buffer without data", {8, -1}, {24, 24}, 2, true},
      {"the first buffer without data", {-1, 8}, {24, 24}, 2, true},
  };
  std::mt19937 rng(21);
  for (const Call& call : calls) {
    SCOPED_TRACE(call.what);
    Rig rig(24, call.frames, call.bits, rng);
    // Snapshots of the stream and the host samples, taken before the calls, let the final checks
    // prove neither was touched.
    const Bytes stream = rig.stream;
    const reference::Channels host = stream_test::samplesOf(rig.host);
    ChannelBuffer* buffers = call.withArray ? rig.host.data() : nullptr;
    for (bool dither : {false, true}) {
      EXPECT_FALSE(rig.converter.toHost(buffers, call.count, dither));
      EXPECT_FALSE(rig.converter.fromHost(buffers, call.count, dither));
    }
    EXPECT_EQ(stream_test::samplesOf(rig.host), host);
    EXPECT_EQ(rig.stream, stream);
  }
}

// Capture zeroes the buffers so the host hears silence, not the previous half.
TEST(ConversionChecks, BuffersThatDoNotFitFail) {
  const Call calls[] = {
      {"more frames than the stream holds", {9, 9}, {24, 24}, 2, true},
      {"buffers of different lengths", {8, 4}, {24, 24}, 2, true},
      {"a shorter first buffer", {4, 8}, {24, 24}, 2, true},
      {"buffers of different widths", {8, 8}, {16, 24}, 2, true},
  };
  std::mt19937 rng(22);
  for (const Call& call : calls) {
    SCOPED_TRACE(call.what);
    Rig rig(24, call.frames, call.bits, rng);
    const Bytes stream = rig.stream;
    // Playback is checked first, while the host buffers still hold their random samples. The
    // failed capture below then zeroes them.
    EXPECT_FALSE(rig.converter.fromHost(rig.host.data(), call.count, true));
    EXPECT_EQ(rig.stream, stream);
    EXPECT_FALSE(rig.converter.toHost(rig.host.data(), call.count, true));
    // Every host buffer must come back all zeros after the failed capture, per the comment above
    // the test.
    for (const Bytes& samples : stream_test::samplesOf(rig.host)) {
      EXPECT_EQ(samples, Bytes(samples.size(), 0));
    }
    EXPECT_EQ(rig.stream, stream);
  }
}

// For these width pairs no member exists. Both directions return true yet leave the host samples
// and the stream byte for byte as they were.
TEST(ConversionChecks, PairsOutsideTheTablesChangeNothingAndSucceed) {
  struct Pair {
    const char* what;
    int deviceBits;
    int hostBits;
  };
  const Pair pairs[] = {
      {"a device width without samples", 18, 24},
      {"a device width without samples, 16-bit host", 0, 16},
      {"a host width outside the tables", 24, 20},
  };
  std::mt19937 rng(23);
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.what);
    Rig rig(pair.deviceBits, {kFrames, kFrames}, {pair.hostBits, pair.hostBits}, rng);
    const Bytes stream = rig.stream;
    const reference::Channels host = stream_test::samplesOf(rig.host);
    for (bool dither : {false, true}) {
      EXPECT_TRUE(rig.converter.toHost(rig.host.data(), kChannels, dither));
      EXPECT_TRUE(rig.converter.fromHost(rig.host.data(), kChannels, dither));
    }
    EXPECT_EQ(stream_test::samplesOf(rig.host), host);
    EXPECT_EQ(rig.stream, stream);
  }
}

// With a channel count of 0 there is nothing to convert, so both a converter never set up and one
// set up with no stream succeed.
TEST(ConversionChecks, NoChannelsConvertNothingAndSucceed) {
  std::mt19937 rng(24);
  std::vector<ChannelBuffer> host = stream_test::randomHostBuffers(1, 24, kFrames, rng);
  const reference::Channels before = stream_test::samplesOf(host);

  SampleConverter neverSetUp;
  EXPECT_TRUE(neverSetUp.toHost(host.data(), 0, true));
  EXPECT_TRUE(neverSetUp.fromHost(host.data(), 0, true));

  SampleConverter empty;
  // Setup with no stream and no channels succeeds and reports 0 stream bytes.
  ASSERT_TRUE(empty.setup(nullptr, 0, 24, kFrames, false, false, true));
  EXPECT_EQ(empty.byteCount(), 0);
  EXPECT_TRUE(empty.toHost(host.data(), 0, false));
  EXPECT_TRUE(empty.fromHost(host.data(), 0, false));
  // Passing one buffer to a converter of zero channels fails: the count must match the channel
  // count given to setup.
  EXPECT_FALSE(empty.toHost(host.data(), 1, false));
  EXPECT_EQ(stream_test::samplesOf(host), before);
}

} // namespace

// The buffer switch hands over halves described once: a description takes buffers of one
// shape only, and a converter still refuses one that does not fit its stream.
TEST(ConversionChecks, DescribedHalvesAreOfOneShapeAndFitTheStream) {
  // Three halves of one shape: 24-bit samples, 64 frames each.
  std::vector<ChannelBuffer> buffers(3);
  for (ChannelBuffer& buffer : buffers) {
    ASSERT_TRUE(buffer.allocate(24, 64));
  }
  std::uint8_t* samples[3] = {};
  // describeChannels fills samples with each buffer's data pointer. It returns the array, the
  // count and the shared frames and bits.
  const HostChannels described = describeChannels(buffers.data(), 3, samples);
  EXPECT_EQ(described.samples, samples);
  EXPECT_EQ(described.count, 3);
  EXPECT_EQ(described.frames, 64);
  EXPECT_EQ(described.bits, 24);
  EXPECT_EQ(samples[2], buffers[2].data());
  // A count of 0 describes no halves.
  EXPECT_EQ(describeChannels(buffers.data(), 0, samples).count, 0);

  // Buffer 1 is reallocated to 32 frames, then to 16 bits, then released. In each case the
  // description has null samples, refusing the mismatched or empty half.
  ASSERT_TRUE(buffers[1].allocate(24, 32));
  EXPECT_EQ(describeChannels(buffers.data(), 3, samples).samples, nullptr) << "another length";
  ASSERT_TRUE(buffers[1].allocate(16, 64));
  EXPECT_EQ(describeChannels(buffers.data(), 3, samples).samples, nullptr) << "another width";
  buffers[1].release();
  EXPECT_EQ(describeChannels(buffers.data(), 3, samples).samples, nullptr) << "an empty buffer";

  // A stream of 32 frames cannot fill halves of 64: capture zeroes them and fails.
  SampleConverter converter;
  // The converter holds 3 channels of 32 frames, so halves of 64 frames do not fit.
  ASSERT_TRUE(converter.setup(nullptr, 3, 24, 32, false, false, true));
  ASSERT_TRUE(buffers[1].allocate(24, 64));
  ASSERT_NE(describeChannels(buffers.data(), 3, samples).samples, nullptr);
  // Buffer 2's 192 bytes (64 frames × 3) are filled with 0x5A, so the zeroing done by the failed
  // capture is visible.
  std::memset(buffers[2].data(), 0x5A, 64 * 3);
  EXPECT_FALSE(converter.toHost(describeChannels(buffers.data(), 3, samples), false));
  EXPECT_EQ(std::count(buffers[2].data(), buffers[2].data() + 64 * 3, 0), 64 * 3);
  EXPECT_FALSE(converter.fromHost(describeChannels(buffers.data(), 3, samples), false));
  // fillsStream also answers false, since these halves' frame count does not match the stream's.
  EXPECT_FALSE(converter.fillsStream(describeChannels(buffers.data(), 3, samples), false));
  // A default HostChannels, which describes no halves, is refused.
  EXPECT_FALSE(converter.toHost(HostChannels{}, false)) << "no halves";
}
