// Plugging and unplugging: the device-change broadcasts a hidden top-level window receives,
// and what becomes of the handles and the stream of a device that goes.
#include "support/devsim_fixture.h"
#include "support/stream_harness.h"

#include <algorithm>
#include <memory>
#include <vector>

using devsimtest::DevsimTest;
using devsimtest::OpenDevice;
using devsimtest::plugPath;
using devsimtest::StreamHarness;

namespace {

// One record per WM_DEVICECHANGE the hidden window receives, kept in arrival order so a test can
// index the sequence of broadcasts.
struct Seen {
  WPARAM event;
  DWORD devnode;          // the 32-bit word at byte 12 of the record, 0 without one
  std::size_t interfaces; // what the window found when it enumerated during the broadcast
};

// The window procedure is a free function with no state of its own, so what it records and what it
// needs live here; SetUp resets all three so nothing from an earlier test carries over.
std::vector<Seen> seen;
DWORD refusedDevnode = 0;
// The procedure dereferences this on every broadcast, so it must be set before the first plug;
// SetUp takes it from the test parameter.
const kernel::KernelAccess* enumerateWith = nullptr;

LRESULT CALLBACK deviceWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_DEVICECHANGE) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  // DBT_DEVNODES_CHANGED comes with a null lParam, which is why its devnode is stored as 0 and the
  // tests expect 0 for it.
  const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVNODE*>(lParam);
  const DWORD devnode = record ? record->dbcd_devnode : 0;
  // The device manager enumerates from inside the broadcast: devsim must not be locked.
  seen.push_back({wParam, devnode, devsimtest::KernelClient(*enumerateWith).enumerate().size()});
  // Only a query-remove for the one refused node is denied; every other event, and a query for any
  // other node, is answered TRUE.
  if (wParam == DBT_DEVICEQUERYREMOVE && devnode == refusedDevnode) {
    return BROADCAST_QUERY_DENY;
  }
  return TRUE;
}

class HotPlug : public DevsimTest {
protected:
  // The window has style 0 and zero size and is never shown; the invisibility assertion keeps the
  // test on a hidden top-level window, the kind that receives these broadcasts.
  void SetUp() override {
    DevsimTest::SetUp();
    seen.clear();
    refusedDevnode = 0;
    enumerateWith = GetParam().access;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = deviceWindow;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "DevsimHotPlugTest";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "DevsimHotPlugTest", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_FALSE(IsWindowVisible(window_));
  }
  void TearDown() override {
    DestroyWindow(window_);
    UnregisterClassA("DevsimHotPlugTest", GetModuleHandleA(nullptr));
    DevsimTest::TearDown();
  }
  // Keeps the order of seen but drops every event not named, so indices in a test count only the
  // events of interest; from arrival, changed, arrival, changed, asking for {DBT_DEVICEARRIVAL}
  // gives the two arrivals at indices 0 and 1.
  std::vector<Seen> seenEvents(std::initializer_list<WPARAM> events) const {
    std::vector<Seen> matching;
    for (const Seen& s : seen) {
      if (std::find(events.begin(), events.end(), s.event) != events.end()) {
        matching.push_back(s);
      }
    }
    return matching;
  }

  HWND window_ = nullptr;
};

// Each plug gives an arrival for its node followed by a node change without a record, so two plugs
// give four events: arrival(first), changed, arrival(second), changed, and by the last both
// interfaces enumerate.
TEST_P(HotPlug, PluggingBroadcastsArrivalThenNodesChanged) {
  devsim::DeviceId first = 0;
  plugPath("generic", &first);
  const devsim::DeviceId second = devsim::plug("pyxis-1");
  const auto events = seenEvents({DBT_DEVICEARRIVAL, DBT_DEVNODES_CHANGED});
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].event, static_cast<WPARAM>(DBT_DEVICEARRIVAL));
  EXPECT_EQ(events[0].devnode, first);
  EXPECT_EQ(events[0].interfaces, 1u); // already present when the window hears of it
  EXPECT_EQ(events[1].event, static_cast<WPARAM>(DBT_DEVNODES_CHANGED));
  EXPECT_EQ(events[1].devnode, 0u);
  EXPECT_EQ(events[2].devnode, second);
  EXPECT_EQ(events[3].interfaces, 2u);
}

TEST_P(HotPlug, UnpluggingBroadcastsRemovalAndKillsTheHandles) {
  devsim::DeviceId id = 0;
  const std::string path = plugPath("generic", &id);
  OpenDevice device(client(), path);
  // Drops the broadcasts from plugging so the indices below start at the removal.
  seen.clear();
  ASSERT_TRUE(devsim::unplug(id));
  const auto events = seenEvents({DBT_DEVICEREMOVECOMPLETE, DBT_DEVNODES_CHANGED});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
  EXPECT_EQ(events[0].devnode, id);
  // By the time remove-complete is broadcast, the device's interface no longer enumerates.
  EXPECT_EQ(events[0].interfaces, 0u);
  EXPECT_EQ(events[1].event, static_cast<WPARAM>(DBT_DEVNODES_CHANGED));

  // After the unplug, the handle opened before it fails requests with ERROR_DEVICE_NOT_CONNECTED,
  // a fresh open of the path gets ERROR_FILE_NOT_FOUND, and a second unplug of the same id returns
  // false.
  std::uint32_t version = 0;
  const auto reply = client().send(device.control, kernel::kRequestInterfaceVersion, version);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  DWORD error = 0;
  EXPECT_EQ(client().open(path, &error), INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(devsim::unplug(id));

  // Plugged in again: same node and path, a new connection; the old handles stay dead.
  ASSERT_TRUE(devsim::replug(id));
  // A replug reuses the node id, so the latest arrival carries the same devnode as before.
  EXPECT_EQ(seenEvents({DBT_DEVICEARRIVAL}).back().devnode, id);
  EXPECT_FALSE(client().send(device.control, kernel::kRequestInterfaceVersion, version).ok);
  // The old object's streaming handle is closed before a second OpenDevice is made on the same
  // path.
  device.closeStreaming();
  OpenDevice again(client(), path);
  EXPECT_TRUE(again.isOpen());
  EXPECT_TRUE(client().send(again.control, kernel::kRequestInterfaceVersion, version).ok);
}

TEST_P(HotPlug, UnpluggingAStreamingDeviceSetsStateOneAndTheEvent) {
  devsim::DeviceId id = 0;
  OpenDevice device(client(), plugPath("generic", &id));
  StreamHarness stream(device);
  ASSERT_TRUE(stream.start().ok);
  devsim::advance(4);
  // Drains any signal left from streaming, so the takeEvent after the unplug shows that the unplug
  // itself set the event.
  stream.takeEvent();
  // Taken before the unplug and compared after ten more advance steps, to show that nothing writes
  // the block once the device is gone.
  const std::uint32_t fill = stream.captureFill();
  ASSERT_TRUE(devsim::unplug(id));
  EXPECT_EQ(stream.block().state, kernel::kStreamStateGone);
  EXPECT_TRUE(stream.takeEvent());
  devsim::advance(10);
  EXPECT_EQ(stream.captureFill(), fill); // the block is left alone from now on
  EXPECT_FALSE(devsim::streamInfo(id)->streaming);
}

TEST_P(HotPlug, AWindowCanRefuseASafeRemoval) {
  devsim::DeviceId id = 0;
  plugPath("generic", &id);
  // Only this node's query is refused, and seen is cleared so only the removal request's
  // broadcasts are counted.
  refusedDevnode = id;
  seen.clear();
  EXPECT_FALSE(devsim::requestRemoval(id));
  // A refused query gives query-remove then query-remove-failed, never remove-complete, and the
  // device stays present.
  auto events = seenEvents({DBT_DEVICEQUERYREMOVE, DBT_DEVICEQUERYREMOVEFAILED, DBT_DEVICEREMOVECOMPLETE});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, static_cast<WPARAM>(DBT_DEVICEQUERYREMOVE));
  EXPECT_EQ(events[1].event, static_cast<WPARAM>(DBT_DEVICEQUERYREMOVEFAILED));
  EXPECT_EQ(events[1].devnode, id);
  EXPECT_TRUE(devsim::device(id)->present);

  refusedDevnode = 0;
  seen.clear();
  // With no refusal, the same request removes the device: query-remove, then remove-complete.
  EXPECT_TRUE(devsim::requestRemoval(id));
  events = seenEvents({DBT_DEVICEQUERYREMOVE, DBT_DEVICEQUERYREMOVEFAILED, DBT_DEVICEREMOVECOMPLETE});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].event, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
  EXPECT_FALSE(devsim::device(id)->present);
}

TEST_P(HotPlug, AFormatChangeOnTheDeviceIsALeaveAndAReturn) {
  devsim::DeviceId id = 0;
  const std::string path = plugPath("generic", &id);
  OpenDevice device(client(), path);
  StreamHarness stream(device);
  ASSERT_TRUE(stream.start().ok);
  seen.clear();
  const kernel::StreamFormat changed{96000, 2, 24, 2, 24, 0};
  // The change looks to listeners like an unplug followed by a replug of the same node:
  // remove-complete, changed, arrival, changed; the running stream ends in the gone state and the
  // old control handle is dead.
  ASSERT_TRUE(devsim::changeFormat(id, changed));
  const auto events = seenEvents({DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEARRIVAL, DBT_DEVNODES_CHANGED});
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].event, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
  EXPECT_EQ(events[0].devnode, id);
  EXPECT_EQ(events[2].event, static_cast<WPARAM>(DBT_DEVICEARRIVAL));
  EXPECT_EQ(events[2].devnode, id);
  EXPECT_EQ(stream.block().state, kernel::kStreamStateGone) << "the stream ended as at an unplug";
  EXPECT_FALSE(devsim::streamInfo(id)->streaming);
  std::uint32_t version = 0;
  EXPECT_FALSE(client().send(device.control, kernel::kRequestInterfaceVersion, version).ok);

  // A new connection on the same path opens even though the old object still holds its streaming
  // handle, and it reports the new format.
  OpenDevice again(client(), path);
  ASSERT_TRUE(again.isOpen()) << "the streaming handle of the old connection does not count";
  kernel::FormatReport report{};
  ASSERT_TRUE(client().send(again.control, kernel::kRequestGetFormat, report).ok);
  EXPECT_EQ(report.format, changed);

  // changeFormat refuses a rate the device does not offer, and refuses any change once the device
  // is unplugged.
  EXPECT_FALSE(devsim::changeFormat(id, {12345, 2, 16, 2, 16, 0})) << "a rate the descriptors do not offer";
  ASSERT_TRUE(devsim::unplug(id));
  EXPECT_FALSE(devsim::changeFormat(id, changed)) << "unplugged";
}

// Instantiates HotPlug for each backend; each instance's parameter supplies the kernel access that
// SetUp hands to the window procedure.
DEVSIM_ON_EVERY_BACKEND(HotPlug);

} // namespace
