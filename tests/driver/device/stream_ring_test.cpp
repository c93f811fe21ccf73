/*
 * Tests the ring helpers of a stream block. writePlayback and readCapture move bytes through a
 * ring of kCapacity bytes and wrap at its end, and fillCount, not the offsets, tells a full ring
 * from an empty one. Other tests cover resetStreamBlock, the byte and frame counts of
 * readStreamStatus, and the drop and credit bookkeeping that writeOutputBlock applies to each
 * output block. The last two tests run the in-place paths on the fixture's block and the copying
 * paths on a byte copy made by copyOf, and then require the same resulting state.
 */
#include <driver/device/stream_ring.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// The expectations below put this at 100800: a 1000-byte write from offset 100000 ends at 200, and
// byte 799 of it lands at kCapacity - 1.
constexpr std::uint32_t kCapacity = kernel::kRingCapacity;

// Returns n bytes counting up from first and wrapping past 255, so values repeat every 256 bytes;
// the checks therefore compare by position.
std::vector<std::uint8_t> counting(std::size_t n, std::uint8_t first = 1) {
  std::vector<std::uint8_t> v(n);
  std::iota(v.begin(), v.end(), first);
  return v;
}

// Each test gets its own StreamBlock on the heap; playback() and capture() name its two rings.
class Ring : public ::testing::Test {
protected:
  std::unique_ptr<kernel::StreamBlock> block_ = std::make_unique<kernel::StreamBlock>();
  kernel::RingBuffer& playback() { return block_->playback; }
  kernel::RingBuffer& capture() { return block_->capture; }
};

TEST_F(Ring, WriteWrapsAtTheEnd) {
  // Reader and writer start together 800 bytes before the end, so 800 bytes go to the tail and the
  // other 200 to offsets 0 through 199.
  playback().writeOffset = 100000;
  playback().readOffset = 100000;
  const auto data = counting(1000);
  writePlayback(playback(), data.data(), 1000);
  EXPECT_EQ(playback().writeOffset, 200u);
  EXPECT_EQ(playback().fillCount, 1000u);
  EXPECT_EQ(playback().data[100000], 1);
  EXPECT_EQ(playback().data[kCapacity - 1], data[799]);
  EXPECT_EQ(playback().data[0], data[800]);
  EXPECT_EQ(playback().data[199], data[999]);
}

TEST_F(Ring, AnOverfullWriteMovesTheReader) {
  // The count agrees with the offsets (5000 - 5300 wraps to 100500), and 1000 more bytes would
  // make 101500, which is 700 past the capacity.
  playback().fillCount = 100500;
  playback().writeOffset = 5000;
  playback().readOffset = 5300;
  const auto data = counting(1000);
  writePlayback(playback(), data.data(), 1000);
  // The count stops at kCapacity and the reader is put on the writer, so the oldest 700 unread
  // bytes are given up.
  EXPECT_EQ(playback().fillCount, kCapacity);
  EXPECT_EQ(playback().readOffset, playback().writeOffset);
  EXPECT_EQ(playback().writeOffset, 6000u);
}

TEST_F(Ring, FillCountPastTheCapacityIsCapped) {
  // Here the count does not agree with the offsets, which differ by only 5.
  playback().fillCount = 100500;
  playback().writeOffset = 10;
  playback().readOffset = 5;
  const auto data = counting(1000);
  writePlayback(playback(), data.data(), 1000);
  EXPECT_EQ(playback().fillCount, kCapacity);
  // The reader lands on the new writer at 1010, not at 5 plus the 700 overflow, so it is taken
  // from the writer and not advanced from its old place.
  EXPECT_EQ(playback().readOffset, 1010u);
}

TEST_F(Ring, ReadingMoreThanHeldStopsShort) {
  const auto data = counting(1000);
  // 1000 bytes sit at offsets 300 through 1299; readCapture returns how many it copied, which is
  // the fill count and not the 4096 asked for.
  std::memcpy(capture().data + 300, data.data(), 1000);
  capture().readOffset = 300;
  capture().writeOffset = 1300;
  capture().fillCount = 1000;
  std::vector<std::uint8_t> out(4096, 0xEE);
  EXPECT_EQ(readCapture(capture(), out.data(), 4096), 1000u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
  EXPECT_EQ(out[1000], 0xEE) << "the rest keeps what it held";
  EXPECT_EQ(capture().fillCount, 0u);
  EXPECT_EQ(capture().readOffset, capture().writeOffset);
}

TEST_F(Ring, AFullRingReadsAsWrapped) {
  // Bytes follow a 251-byte cycle that lines up with neither 256 nor the ring's size, so the
  // values show where a read started.
  for (std::uint32_t i = 0; i < kCapacity; ++i) {
    capture().data[i] = static_cast<std::uint8_t>(i % 251);
  }
  // The offsets are equal and the count is full: the count, not the offsets, makes this a ring
  // holding kCapacity bytes.
  capture().readOffset = 100000;
  capture().writeOffset = 100000;
  capture().fillCount = kCapacity;
  std::vector<std::uint8_t> out(2000);
  EXPECT_EQ(readCapture(capture(), out.data(), 2000), 2000u);
  for (std::uint32_t i = 0; i < 2000; ++i) {
    ASSERT_EQ(out[i], static_cast<std::uint8_t>(((100000 + i) % kCapacity) % 251)) << i;
  }
  // The read takes 800 bytes from 100000 to the end and then 1200 from 0, which leaves the reader
  // at 1200.
  EXPECT_EQ(capture().readOffset, 1200u);
  EXPECT_EQ(capture().fillCount, kCapacity - 2000);
}

TEST_F(Ring, ReadingExactlyToTheEndGoesBackToTheStart) {
  // Reading the last 100 bytes must leave the reader at 0, not at kCapacity; the 50 bytes after
  // the wrap remain.
  capture().readOffset = kCapacity - 100;
  capture().writeOffset = 50;
  capture().fillCount = 150;
  std::vector<std::uint8_t> out(100);
  EXPECT_EQ(readCapture(capture(), out.data(), 100), 100u);
  EXPECT_EQ(capture().readOffset, 0u);
  EXPECT_EQ(capture().fillCount, 50u);
}

TEST_F(Ring, OffsetsFromTheKernelAreHeldToTheRing) {
  // Offsets and a count far outside the ring, as the kernel side could leave them; only the bounds
  // of the results are checked.
  capture().readOffset = 0xFFFFFFF0;
  capture().writeOffset = 0xFFFFFFFF;
  capture().fillCount = 0xFFFFFFFF;
  std::vector<std::uint8_t> out(kCapacity);
  EXPECT_LE(readCapture(capture(), out.data(), kCapacity), kCapacity);
  playback().writeOffset = 0xFFFFFFFF;
  const auto data = counting(16);
  writePlayback(playback(), data.data(), 16);
  EXPECT_LE(playback().writeOffset, kCapacity);
}

// A device's block is not zeroed when it is made: the reset alone must leave no old byte.
TEST_F(Ring, ResetLeavesNoOldByteButTheHandleAndAllowance) {
  // Every byte, padding included, gets a pattern, and memcmp compares every byte, so the reset
  // must write the whole block.
  std::memset(block_.get(), 0xA5, sizeof(kernel::StreamBlock));
  resetStreamBlock(*block_, reinterpret_cast<HANDLE>(0x1234), -5);
  kernel::StreamBlock expected{};
  // eventHandle is an integer field here, so the handle is compared by its value.
  expected.eventHandle = 0x1234;
  expected.latencyAllowance = -5;
  EXPECT_EQ(std::memcmp(block_.get(), &expected, sizeof expected), 0);
}

TEST_F(Ring, ResetAndStatus) {
  playback().fillCount = 7;
  block_->dropFlag = 1;
  resetStreamBlock(*block_, reinterpret_cast<HANDLE>(0x1234), -5);
  EXPECT_EQ(playback().fillCount, 0u);
  EXPECT_EQ(block_->dropFlag, 0);
  EXPECT_EQ(block_->eventHandle, 0x1234u);
  EXPECT_EQ(block_->latencyAllowance, -5);

  capture().fillCount = 4800;
  playback().fillCount = 1200;
  // readStreamStatus takes lostMilliseconds: it reports the value once and sets the block's copy
  // to 0.
  block_->lostMilliseconds = 3;
  block_->outputCredit = -12;
  // The checks read these fields as rate, input channels, input bits, output channels and output
  // bits: 4800 / (2 * 3) = 800 capture frames and 1200 / (4 * 2) = 150 playback frames.
  const kernel::StreamFormat format = {48000, 2, 24, 4, 16, 0};
  StreamStatus status;
  readStreamStatus(*block_, format, status);
  EXPECT_EQ(status.lostMilliseconds, 3);
  EXPECT_EQ(block_->lostMilliseconds, 0u) << "taken";
  EXPECT_EQ(status.captureFill, 4800);
  EXPECT_EQ(status.captureFree, static_cast<std::int32_t>(kCapacity) - 4800);
  EXPECT_EQ(status.captureFillFrames, 800) << "2 channels of 3 bytes";
  EXPECT_EQ(status.playbackFill, 1200);
  EXPECT_EQ(status.playbackFillFrames, 150) << "4 channels of 2 bytes";
  EXPECT_EQ(status.outputCredit, -12);

  // With no input channels, capture fill and free read as 0 even though the ring still counts 4800
  // bytes.
  const kernel::StreamFormat outputsOnly = {48000, 0, 16, 2, 20, 0};
  readStreamStatus(*block_, outputsOnly, status);
  EXPECT_EQ(status.captureFill, 0);
  EXPECT_EQ(status.captureFree, 0);
  // With 12-bit samples the result is 4800, not 2400, so a 12-bit sample is not counted as one
  // byte.
  const kernel::StreamFormat oddBits = {48000, 2, 12, 2, 16, 0};
  readStreamStatus(*block_, oddBits, status);
  EXPECT_EQ(status.captureFillFrames, 4800) << "left as bytes when a frame has no size";
}

TEST_F(Ring, DropCountsDownThroughOutputBlocks) {
  // A 1000-byte drop over 768-byte blocks drops the whole first block (232 left), takes 232 from
  // the second and keeps 536, and leaves the third whole although the flag stays set.
  block_->dropFlag = 1;
  block_->dropByteCount = 1000;
  EXPECT_EQ(bytesAfterDrop(*block_, 768), 0u);
  EXPECT_EQ(block_->dropByteCount, 232);
  EXPECT_EQ(bytesAfterDrop(*block_, 768), 536u);
  EXPECT_EQ(block_->dropByteCount, 0);
  EXPECT_EQ(bytesAfterDrop(*block_, 768), 768u);
  block_->dropFlag = 0;
  // The count is acted on only while dropFlag is set.
  block_->dropByteCount = 5000;
  EXPECT_EQ(bytesAfterDrop(*block_, 768), 768u) << "no flag, no drop";
  block_->outputCredit = 100;
  // The new credit is returned: 100 - 768 = -668.
  EXPECT_EQ(subtractOutputCredit(*block_, 768), -668);
}

// The output side of a switch as a whole: every block lowers the credit, a drop request eats
// whole blocks and then the end of the one it ends in, and what is kept is the block's start.
TEST_F(Ring, AnOutputBlockPaysItsCreditAndLeavesItsDropToTheEnd) {
  // The first block is dropped whole and the second keeps its first 536 bytes at offset 0, while
  // the credit falls by 768 for each block.
  block_->outputCredit = 1000;
  block_->dropFlag = 1;
  block_->dropByteCount = 1000;
  const auto first = counting(768, 1);
  const auto second = counting(768, 101);
  writeOutputBlock(*block_, first.data(), 768);
  EXPECT_EQ(playback().fillCount, 0u);
  writeOutputBlock(*block_, second.data(), 768);
  EXPECT_EQ(block_->outputCredit, 1000 - 2 * 768) << "dropped bytes pay too";
  EXPECT_EQ(playback().fillCount, 536u);
  EXPECT_EQ(playback().writeOffset, 536u);
  EXPECT_TRUE(std::equal(second.begin(), second.begin() + 536, playback().data));
  writeOutputBlock(*block_, first.data(), 768);
  EXPECT_EQ(playback().fillCount, 536u + 768u) << "the drop is spent";
}

} // namespace

// A switch converts straight from and into the rings where a block lies unbroken before the
// ring's end; what it leaves in the ring must be what the copying path leaves.
namespace {

// One in-place scenario: the ring's offsets and fill count before the call, the bytes asked for,
// and whether an in-place pointer is expected.
struct InPlaceCase {
  const char* name;
  std::uint32_t readOffset;
  std::uint32_t writeOffset;
  std::uint32_t fillCount;
  std::uint32_t bytes;
  bool inPlace;
};

// A byte-for-byte heap copy, so the copying path can run on the copy while the in-place path runs
// on the fixture's block from the same start.
std::unique_ptr<kernel::StreamBlock> copyOf(const kernel::StreamBlock& block) {
  auto copy = std::make_unique<kernel::StreamBlock>();
  std::memcpy(copy.get(), &block, sizeof block);
  return copy;
}

// Equal only when both offsets, the fill count and every data byte match.
bool sameRing(const kernel::RingBuffer& a, const kernel::RingBuffer& b) {
  return a.readOffset == b.readOffset && a.writeOffset == b.writeOffset && a.fillCount == b.fillCount &&
         std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

} // namespace

TEST_F(Ring, CaptureInPlaceTakesWhatReadCaptureWouldCopy) {
  // Capture works in place when the count covers the request and readOffset + bytes does not pass
  // kCapacity, so a block may end exactly at the ring's end. A full ring qualifies through its
  // count, while an empty ring or a zero-byte request gives no span.
  const InPlaceCase cases[] = {
      {"unbroken after the reader", 1000, 5000, 4000, 768, true},
      {"exactly the bytes asked for", 1000, 1768, 768, 768, true},
      {"one byte short", 1000, 1767, 767, 768, false},
      {"ending at the ring's end", kCapacity - 768, 0, 768, 768, true},
      {"broken by the ring's end", kCapacity - 100, 668, 768, 768, false},
      {"a full ring from its middle", 50000, 50000, kCapacity, 768, true},
      {"an empty ring", 300, 300, 0, 768, false},
      {"nothing asked for", 0, 100, 100, 0, false},
  };
  const auto bytes = counting(kCapacity);
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Data, offsets and count are restored for every case because takeCaptured moves the fixture's
    // ring.
    std::memcpy(capture().data, bytes.data(), kCapacity);
    capture().readOffset = c.readOffset;
    capture().writeOffset = c.writeOffset;
    capture().fillCount = c.fillCount;
    const auto copied = copyOf(*block_);
    std::vector<std::uint8_t> destination(c.bytes);
    // The reference result: the bytes the copying read takes and the state it leaves in the copy's
    // ring.
    readCapture(copied->capture, destination.data(), c.bytes);

    const CaptureSpan span = capturedInPlace(capture(), c.bytes);
    ASSERT_EQ(span.data != nullptr, c.inPlace);
    if (c.inPlace) {
      EXPECT_EQ(std::memcmp(span.data, destination.data(), c.bytes), 0);
      // After the span is taken, the fixture's ring must match the copy in offsets, count and
      // data.
      takeCaptured(capture(), span, c.bytes);
      EXPECT_TRUE(sameRing(capture(), copied->capture));
    }
  }
}

TEST_F(Ring, PlaybackInPlaceLeavesTheRingAsTheCopyDoes) {
  // Fill counts how many bytes are unread; a block in place needs them all free.
  const InPlaceCase cases[] = {
      {"free space after the writer", 0, 1000, 1000, 768, true},
      {"as much free space as the block", 0, 1000, kCapacity - 768, 768, true},
      {"one free byte short", 0, 1000, kCapacity - 767, 768, false},
      {"reaching the ring's end", 0, kCapacity - 768, 0, 768, false},
      {"one byte before the ring's end", 0, kCapacity - 769, 0, 768, true},
      {"a writer out of the ring", 0, kCapacity + 4, 0, 768, false},
      {"nothing to write", 0, 1000, 0, 0, false},
  };
  // Unlike capture, a block ending exactly at the ring's end is refused: kCapacity - 768 fails and
  // kCapacity - 769 passes. A writer past the ring or a zero-byte block also gets no space. Each
  // case runs once without a drop and once with a 500-byte drop.
  for (bool dropping : {false, true}) {
    for (const InPlaceCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dropping ? ", dropping 500 bytes" : ""));
      // A fresh block for every case, so no credit or drop carries over from the one before.
      block_ = std::make_unique<kernel::StreamBlock>();
      playback().writeOffset = c.writeOffset;
      playback().fillCount = c.fillCount;
      block_->outputCredit = 2000;
      block_->dropFlag = dropping ? 1 : 0;
      block_->dropByteCount = dropping ? 500 : 0;
      const auto data = counting(c.bytes, 7);
      const auto copied = copyOf(*block_);
      // The copying path on the copy sets the expected credit, drop count, writer, fill count and
      // bytes.
      writeOutputBlock(*copied, data.data(), c.bytes);

      // In place, the caller copies the block into the returned space and writeOutputBlockInPlace
      // then does the bookkeeping.
      std::uint8_t* space = playbackSpaceInPlace(playback(), c.bytes);
      ASSERT_EQ(space != nullptr, c.inPlace);
      if (c.inPlace) {
        EXPECT_EQ(space, playback().data + c.writeOffset);
        std::memcpy(space, data.data(), c.bytes);
        writeOutputBlockInPlace(*block_, c.bytes);
        EXPECT_EQ(block_->outputCredit, copied->outputCredit);
        EXPECT_EQ(block_->dropByteCount, copied->dropByteCount);
        // The dropped end of a block in place stays in the free space past the writer.
        const std::uint32_t kept = c.bytes - (dropping ? 500 : 0);
        EXPECT_EQ(playback().writeOffset, copied->playback.writeOffset);
        EXPECT_EQ(playback().fillCount, copied->playback.fillCount);
        // With a drop, only 768 - 500 = 268 bytes are compared; without one, all 768.
        EXPECT_EQ(std::memcmp(playback().data + c.writeOffset, copied->playback.data + c.writeOffset, kept),
                  0);
      }
    }
  }
}
