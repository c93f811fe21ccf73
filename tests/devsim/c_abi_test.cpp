// The C ABI for hosts and tools.
#include <devsim/include/devsim_c.h>

#include "support/devsim_fixture.h"
#include "support/stream_harness.h"

#include <cstring>
#include <string>

namespace {

// Adds nothing to the DevsimTest fixture; DEVSIM_ON_EVERY_BACKEND runs each test on every backend.
class CAbi : public devsimtest::DevsimTest {};

TEST_P(CAbi, PlugListAndUnplug) {
  const std::uint32_t first = devsim_plug("generic");
  const std::uint32_t second = devsim_plug("pyxis-3");
  // An unknown profile and a null name both return id 0, which devsim_device_at also returns when
  // there is no device at an index.
  EXPECT_EQ(devsim_plug("no-such-profile"), 0u);
  EXPECT_EQ(devsim_plug(nullptr), 0u);
  EXPECT_EQ(devsim_device_at(0), first);
  EXPECT_EQ(devsim_device_at(1), second);
  EXPECT_EQ(devsim_device_at(2), 0u);

  // A null buffer asks for the size, which includes the terminator. A buffer one byte short still
  // returns that size and leaves the buffer untouched.
  const std::uint32_t size = devsim_device_path(second, nullptr, 0);
  const std::string expected = devsim::device(second)->devicePath;
  ASSERT_EQ(size, expected.size() + 1);
  std::string path(size, 'x');
  EXPECT_EQ(devsim_device_path(second, path.data(), size - 1), size); // too small: nothing copied
  EXPECT_EQ(path[0], 'x');
  EXPECT_EQ(devsim_device_path(second, path.data(), size), size);
  EXPECT_STREQ(path.c_str(), expected.c_str());
  // 0x7777 is an id never handed out, so the call returns 0.
  EXPECT_EQ(devsim_device_path(0x7777, nullptr, 0), 0u);

  // The first unplug returns 1 and a second returns 0. The device stays known: replug brings it
  // back, and enumeration goes from 1 to 2.
  EXPECT_EQ(devsim_unplug(first), 1);
  EXPECT_EQ(devsim_unplug(first), 0);
  EXPECT_EQ(client().enumerate().size(), 1u);
  EXPECT_EQ(devsim_replug(first), 1);
  EXPECT_EQ(client().enumerate().size(), 2u);
  devsim_reset();
  EXPECT_EQ(devsim_device_at(0), 0u);
}

TEST_P(CAbi, StepsTheStreamAndTakesWhatWasPlayedInParts) {
  const std::uint32_t id = devsim_plug("generic");
  // Stepped mode lets devsim_advance drive the stream. Leaving stepped mode is refused while a
  // stream runs.
  ASSERT_EQ(devsim_set_stepped(1), 1);
  const devsimtest::OpenDevice device(client(), devsim::device(id)->devicePath);
  devsimtest::StreamHarness stream(device);
  ASSERT_TRUE(stream.start().ok);
  EXPECT_EQ(devsim_set_stepped(0), 0); // not while streaming
  // 352 bytes are written. Taking 100 and then up to 1000 returns the remaining 252, in order. The
  // capture side holds all 352 after the same two steps. A null buffer takes nothing.
  const auto written = devsimtest::countingBytes(88 * 4);
  stream.writePlayback(written);
  devsim_advance(2);
  std::uint8_t part[100];
  ASSERT_EQ(devsim_take_played(id, part, sizeof part), sizeof part);
  EXPECT_EQ(std::memcmp(part, written.data(), sizeof part), 0);
  std::uint8_t rest[1000];
  ASSERT_EQ(devsim_take_played(id, rest, sizeof rest), written.size() - sizeof part);
  EXPECT_EQ(std::memcmp(rest, written.data() + sizeof part, written.size() - sizeof part), 0);
  EXPECT_EQ(devsim_take_captured(id, rest, sizeof rest), written.size());
  EXPECT_EQ(devsim_take_played(id, nullptr, 10), 0u);

  std::uint64_t periods = 0;
  // The counters start at 7 so the test can tell whether they were written.
  std::uint64_t underrun = 7;
  std::uint64_t overrun = 7;
  ASSERT_EQ(devsim_stream_counters(id, &periods, &underrun, &overrun), 1);
  const auto info = devsim::streamInfo(id);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(periods, info->periods);
  EXPECT_GT(periods, 0u);
  EXPECT_EQ(underrun, info->underrunBytes);
  EXPECT_EQ(overrun, info->overrunBytes);
  // Null counter pointers are accepted; an unknown device returns 0.
  EXPECT_EQ(devsim_stream_counters(id, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(devsim_stream_counters(0x7777, &periods, nullptr, nullptr), 0);
}

TEST_P(CAbi, FaultsAndTheOrinRegisters) {
  const std::uint32_t orin = devsim_plug("orin-unit4");
  const std::uint32_t plain = devsim_plug("generic");
  // Register 0xA4 reads 0 on that profile. Register 256, and any register on a plain profile,
  // gives -1.
  EXPECT_EQ(devsim_orin_register(orin, 0xA4), 0);
  EXPECT_EQ(devsim_orin_register(orin, 256), -1);
  EXPECT_EQ(devsim_orin_register(plain, 0xA4), -1);
  EXPECT_EQ(devsim_set_interface_version(plain, 3218), 1);
  // One failure is queued on the version request, so the first send fails and the second returns
  // the version that was set.
  EXPECT_EQ(devsim_fail_requests(plain, kernel::kRequestInterfaceVersion, 1, ERROR_GEN_FAILURE), 1);
  const devsimtest::OpenDevice device(client(), devsim::device(plain)->devicePath);
  std::uint32_t version = 0;
  EXPECT_FALSE(client().send(device.control, kernel::kRequestInterfaceVersion, version).ok);
  ASSERT_TRUE(client().send(device.control, kernel::kRequestInterfaceVersion, version).ok);
  EXPECT_EQ(version, 3218u);
  // Stall, lost time and drop all need a running stream, so without one they return 0. A null
  // configuration path returns 0 as well.
  EXPECT_EQ(devsim_stall(plain, 5), 0); // no stream to stall
  EXPECT_EQ(devsim_add_lost_ms(plain, 5), 0);
  EXPECT_EQ(devsim_request_drop(plain, 5), 0);
  EXPECT_EQ(devsim_load_configuration(nullptr), 0);
}

DEVSIM_ON_EVERY_BACKEND(CAbi);

} // namespace
