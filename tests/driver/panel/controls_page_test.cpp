// The Controls page: its layout built from the kernel driver's mixer state, user changes
// written back whole, the kernel driver's restart flag, the poll, and damaged states.
#include <driver/device/usb_audio_device.h>
#include <driver/panel/controls_page.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/static_text.h>

#include "panel_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tests/support/message_pump.h>

namespace paneltest {
namespace {

// Index of the Controls tab.
constexpr std::int32_t kControlsTab = 3;

// Copies at most kMixerNameSize - 1 bytes and never writes the last byte, so the name ends in zero
// only when the target was zeroed first, as emptyState does.
void setName(char* target, const char* name) { std::strncpy(target, name, kernel::kMixerNameSize - 1); }

// Appends at entryCount and raises the count without checking it against the slots; every channel
// slot gets the range and value, not only the first channelCount slots.
kernel::MixerEntry& addEntry(kernel::MixerGroup& group, const char* name, std::int16_t channels,
                             std::int16_t minimum, std::int16_t current, std::int16_t maximum) {
  kernel::MixerEntry& entry = group.entries[group.entryCount++];
  setName(entry.name, name);
  entry.channelCount = channels;
  entry.hasMute = 1;
  entry.hasVolume = 1;
  for (auto& channel : entry.channels) {
    channel = {minimum, current, maximum};
  }
  return entry;
}

// Every count, flag and name byte is zero, so names set by setName end in a zero byte.
kernel::MixerState emptyState() {
  kernel::MixerState state;
  std::memset(&state, 0, sizeof state);
  return state;
}

class ControlsPageTest : public PanelTest {
protected:
  // A mixer device holding the state, the panel opened on its Controls page.
  devsim::DeviceId openOn(const kernel::MixerState& state) {
    const devsim::DeviceId id = plug("mixer");
    // The state is set before start so the page is built from it when the panel opens.
    devsim::setMixerState(id, state);
    start();
    EXPECT_TRUE(session_->open());
    session_->chooseTab(kControlsTab);
    return id;
  }
  ControlsPage& page() { return *session_->dialog().controlsPage(); }
  // Looks up the control and reads its bounds inside session_->run.
  KxRect boundsOf(const std::function<KxControl*()>& control) {
    KxRect r;
    session_->run([&] { r = control()->bounds(); });
    return r;
  }
  // Gives the slider the focus and moves it by keys (up raises by one step).
  void moveSlider(const std::function<KxControl*()>& slider, BYTE key, int times) {
    // The click lands near the slider's top at its horizontal centre to give it the focus before
    // the keys.
    const KxRect r = boundsOf(slider);
    session_->click(r.centreX(), r.y + 2);
    session_->tap(key, times);
  }
};

TEST_F(ControlsPageTest, ADeviceWithoutAMixerGivesAnEmptyPage) {
  plug("mixer");
  plug("generic");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  // One item down in the device list selects the second device, which has no mixer.
  session.chooseInList(150, 85, 1);
  std::int32_t children = -1;
  bool enabled = true;
  session.run([&] {
    children = page().childCount();
    enabled = page().isEnabled();
  });
  EXPECT_EQ(children, 0);
  // Enabled once, never disabled by a change of device.
  EXPECT_TRUE(enabled);
}

TEST_F(ControlsPageTest, AMasterControlIsOneSliderCentredInAMinimumGroup) {
  kernel::MixerState state = emptyState();
  state.output.layout = 1;
  // A channel count of -1 gives one slider and no gang box.
  addEntry(state.output, "Master", -1, -96, -20, 0);
  openOn(state);
  session_->run([&] {
    const ControlsPage::GroupControls& output = page().group(ControlsPage::kOutput);
    ASSERT_NE(output.box, nullptr);
    EXPECT_EQ(std::string(output.box->text().text()), "Output");
    EXPECT_EQ(output.box->bounds().width, 75);
    const ControlsPage::EntryControls& entry = output.entries[0];
    ASSERT_NE(entry.mute, nullptr);
    EXPECT_EQ(std::string(entry.mute->text().text()), "Mute");
    EXPECT_EQ(entry.gang, nullptr);
    ASSERT_NE(entry.sliders[0], nullptr);
    EXPECT_EQ(entry.sliders[1], nullptr);
    const std::int32_t column = page().columnWidth();
    // Box x plus 2 plus 1, then half of what the column leaves of the 75-pixel box, centres the
    // slider.
    EXPECT_EQ(entry.sliders[0]->bounds().x, output.box->bounds().x + 2 + 1 + (75 - column) / 2);
    EXPECT_EQ(entry.sliders[0]->value(), -20);
    // The range -96 to 0 at step 8 is 12 steps.
    EXPECT_EQ(entry.sliders[0]->step(), 8);
  });
}

TEST_F(ControlsPageTest, GangedChannelsMoveTogetherAndTheStateIsWritten) {
  kernel::MixerState state = emptyState();
  state.output.layout = 1;
  // Both channels start at -48, and two VK_UP presses at step 8 reach -32.
  addEntry(state.output, "Main", 2, -96, -48, 0).gang = 0;
  const devsim::DeviceId id = openOn(state);
  moveSlider([&] { return page().group(ControlsPage::kOutput).entries[0].sliders[0]; }, VK_UP, 2);
  const kernel::MixerState written = *devsim::mixerState(id);
  // Moving one slider writes both channels, and the second slider shows the same value.
  EXPECT_EQ(written.output.entries[0].channels[0].current, -32);
  EXPECT_EQ(written.output.entries[0].channels[1].current, -32);
  std::int16_t shown = 0;
  session_->run([&] { shown = page().group(ControlsPage::kOutput).entries[0].sliders[1]->value(); });
  EXPECT_EQ(shown, -32);
}

TEST_F(ControlsPageTest, GangBoxTextFollowsItsWidth) {
  for (const std::int16_t channels : {2, 4}) {
    SCOPED_TRACE(channels);
    TearDown();
    SetUp();
    kernel::MixerState state = emptyState();
    // No layout is set here; only the gang box is checked.
    addEntry(state.output, "Bus", channels, -96, 0, 0);
    openOn(state);
    session_->run([&] {
      const KxCheckBox* gang = page().group(ControlsPage::kOutput).entries[0].gang;
      ASSERT_NE(gang, nullptr);
      // The box spans the entry's columns less 4; at 110 pixels or more it shows the long text.
      const std::int32_t width = channels * page().columnWidth() - 4;
      EXPECT_EQ(gang->bounds().width, width);
      EXPECT_EQ(std::string(gang->text().text()), width >= 110 ? "Gang mode" : "Gang");
    });
  }
}

TEST_F(ControlsPageTest, MutingShowsTheMinimumDisabledAndUnmutingRestores) {
  kernel::MixerState state = emptyState();
  addEntry(state.output, "Main", 2, -96, -30, 0);
  const devsim::DeviceId id = openOn(state);
  const KxRect mute = boundsOf([&] { return page().group(ControlsPage::kOutput).entries[0].mute; });
  session_->click(mute.x + 6, mute.centreY());
  // Muting is written to the device at once.
  EXPECT_EQ(devsim::mixerState(id)->output.entries[0].muteState, 1);
  std::int16_t value = 0;
  bool enabled = true;
  const auto look = [&] {
    session_->run([&] {
      const KxSlider* slider = page().group(ControlsPage::kOutput).entries[0].sliders[0];
      value = slider->value();
      enabled = slider->isEnabled();
    });
  };
  look();
  // While muted, the slider shows the minimum -96 and is disabled; unmuting brings back the stored
  // -30.
  EXPECT_EQ(value, -96);
  EXPECT_FALSE(enabled);
  session_->click(mute.x + 6, mute.centreY());
  look();
  EXPECT_EQ(value, -30);
  EXPECT_TRUE(enabled);
}

TEST_F(ControlsPageTest, SliderStepsKeepAtMostSixteenStepsOverTheRange) {
  kernel::MixerState state = emptyState();
  state.output.layout = 1;
  addEntry(state.output, "A", 1, -96, 0, 0);
  addEntry(state.output, "B", 1, -32768, 0, 0);
  addEntry(state.output, "C", 1, 10, 0, -10);
  openOn(state);
  session_->run([&] {
    const auto& entries = page().group(ControlsPage::kOutput).entries;
    // 96 / 8 = 12 steps and 32768 / 2048 = 16 steps; a range whose minimum 10 lies above its
    // maximum -10 gets step 1.
    EXPECT_EQ(entries[0].sliders[0]->step(), 8);
    EXPECT_EQ(entries[1].sliders[0]->step(), 2048);
    EXPECT_EQ(entries[2].sliders[0]->step(), 1);
  });
}

TEST_F(ControlsPageTest, ARestartFlagFromTheKernelDriverMakesTheDriverAskForAReset) {
  // The sample state lists two sync sources; changing it asks for a reload.
  const devsim::DeviceId id = plug("mixer");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  session.chooseTab(kControlsTab);
  const KxRect sync = boundsOf([&] { return page().syncList(); });
  // One item down picks the second sync source, which is written as 2.
  session.chooseInList(sync.x + 10, sync.centreY(), 1);
  EXPECT_EQ(devsim::mixerState(id)->chosenSyncSource, 2);
  bool reset = false;
  // After the write, the page reports that a reset is needed.
  session.run([&] { reset = page().resetNeeded(); });
  EXPECT_TRUE(reset);
  // OK turns the page's flag into a pending restart with one message, as no host callbacks are
  // set.
  session.pressOk();
  EXPECT_EQ(session.result(), ASE_OK);
  EXPECT_TRUE(session.driver().restartPending());
  EXPECT_EQ(restartMessages(), 1u);
}

TEST_F(ControlsPageTest, TheInputMonitorListSetsTheStateBytes) {
  const devsim::DeviceId id = plug("mixer");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  session.chooseTab(kControlsTab);
  const KxRect monitor = boundsOf([&] { return page().monitorList(); });
  // The sample state has the host in control: item 2. One up is "off", two up "on".
  session.chooseInList(monitor.x + 10, monitor.centreY(), -1);
  kernel::MixerState written = *devsim::mixerState(id);
  // Off clears both bytes; on keeps the host byte at 0 and sets inputMonitorOn.
  EXPECT_EQ(written.inputMonitorByHost, 0);
  EXPECT_EQ(written.inputMonitorOn, 0);
  session.tap(VK_UP);
  written = *devsim::mixerState(id);
  EXPECT_EQ(written.inputMonitorByHost, 0);
  EXPECT_EQ(written.inputMonitorOn, 1);
}

TEST_F(ControlsPageTest, ThePollShowsChangesMadeElsewhere) {
  kernel::MixerState state = emptyState();
  addEntry(state.output, "Main", 2, -96, -30, 0);
  const devsim::DeviceId id = openOn(state);
  // The change goes into the device's state directly, not through the page.
  state.output.entries[0].channels[0].current = -60;
  devsim::setMixerState(id, state);
  // waitUntil retries until the page's poll has read the new value into the slider.
  EXPECT_TRUE(kxtest::waitUntil([&] {
    std::int16_t value = 0;
    session_->run([&] { value = page().group(ControlsPage::kOutput).entries[0].sliders[0]->value(); });
    return value == -60;
  }));
}

TEST_F(ControlsPageTest, CountsAndNamesBeyondTheirSlotsAreHeldToThem) {
  kernel::MixerState state = emptyState();
  state.output.layout = 1;
  // Eight entries of eight channels each, before the counts are spoiled.
  for (int i = 0; i < 8; ++i) {
    addEntry(state.output, "x", 8, -96, 0, 0);
  }
  // A name filling all 64 bytes without its terminator.
  std::memset(state.output.entries[0].name, 'N', kernel::kMixerNameSize);
  // Counts out of range: 1000 sync sources, 1000 and -5 entries, and 300 channels, with names
  // lacking a terminator.
  state.syncSourceCount = 1000;
  std::memset(state.syncSourceNames, 'S', sizeof state.syncSourceNames);
  state.output.entryCount = 1000;
  state.input.entryCount = -5;
  state.output.entries[1].channelCount = 300;
  openOn(state);
  session_->run([&] {
    const ControlsPage::GroupControls& output = page().group(ControlsPage::kOutput);
    ASSERT_NE(output.box, nullptr);
    // A negative entry count builds no input group.
    EXPECT_EQ(page().group(ControlsPage::kInput).box, nullptr);
    ASSERT_NE(output.names[7], nullptr);
    // The unterminated name reads as exactly its 64 bytes.
    EXPECT_EQ(std::string(output.names[0]->text().text()), std::string(64, 'N'));
    EXPECT_NE(output.entries[1].sliders[7], nullptr);
    ASSERT_NE(page().syncList(), nullptr);
    // 1000 sync sources are held to 8 items, the last one an unterminated 64-byte name.
    EXPECT_EQ(page().syncList()->itemCount(), 8);
    EXPECT_EQ(std::string(page().syncList()->itemText(7).text()), std::string(64, 'S'));
  });
}

TEST_F(ControlsPageTest, ThePageLetsGoOfARemovedDeviceAndShowsTheCurrentOne) {
  const devsim::DeviceId first = plug("mixer");
  const devsim::DeviceId second = plug("mixer");
  kernel::MixerState state = emptyState();
  addEntry(state.output, "Second", 2, -96, -30, 0);
  devsim::setMixerState(second, state);
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  // The second device is selected before the Controls tab opens, so the removal hits the device
  // being shown.
  session.chooseInList(150, 85, 1);
  session.chooseTab(kControlsTab);
  devsim::unplug(second);
  ASSERT_TRUE(session.idle());
  std::uint32_t shown = 0;
  // 0 stands for no device; otherwise the instance id must be the first device's.
  session.run([&] { shown = page().device() != nullptr ? page().device()->instanceId() : 0; });
  EXPECT_EQ(shown, first);
  // A poll after the removal reads the remaining device only.
  EXPECT_TRUE(kxtest::waitUntil([&] {
    // The first device keeps the sample state, so its sync list appears once a poll has read that
    // state.
    bool built = false;
    session.run([&] { built = page().syncList() != nullptr; });
    return built;
  }));
}

} // namespace
} // namespace paneltest
