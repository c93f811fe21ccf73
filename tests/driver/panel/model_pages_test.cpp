// The Orin and Pyxis pages on their devices' control models: what a user's change sends to
// the device, the read-outs, and the controls a choice takes out of use.
#include <driver/panel/orin_page.h>
#include <driver/panel/pyxis_page.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/static_text.h>
#include <driver/toolkit/tab_ctrl.h>

#include "panel_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace paneltest {
namespace {

// The fixed USB, ASIO and About pages come first, and every test here plugs only one device, so
// that device's page is the fourth tab.
constexpr std::int32_t kModelTab = 3;
// The tests below expect Orin slider n to write this register plus n: slider 0 here, its ganged
// partner one above, and sliders 2 and 3 at plus 2 and plus 3.
constexpr std::uint8_t kFirstVolumeRegister = 0xA4;

class ModelPageTest : public PanelTest {
protected:
  // EXPECT_TRUE stands in place of ASSERT_TRUE because a fatal assertion cannot return from a
  // function that yields a value; a failed open is recorded and the steps still run.
  devsim::DeviceId openOn(const char* profile) {
    const devsim::DeviceId id = plug(profile);
    start();
    EXPECT_TRUE(session_->open());
    session_->chooseTab(kModelTab);
    return id;
  }
  // These dereference without a check, and the callers only use them inside session_->run, so the
  // dialog is touched on its host thread.
  OrinPage& orin() { return *session_->dialog().orinPage(); }
  PyxisPage& pyxis() { return *session_->dialog().pyxisPage(); }
  // Takes a function rather than a control, so the control is looked up on the host thread at the
  // moment its text is read.
  std::string text(const std::function<KxControl*()>& control) {
    std::string t;
    session_->run([&] { t = control()->text().text(); });
    return t;
  }
  // Drags the slider's thumb to the client row y.
  void dragSlider(const std::function<KxSlider*()>& slider, std::int32_t y) {
    KxRect thumb;
    session_->run([&] { thumb = slider()->thumb(); });
    // The drag keeps the thumb's column and moves only its row, so only the slider's value
    // changes.
    session_->drag(POINT{thumb.centreX(), thumb.centreY()}, POINT{thumb.centreX(), y});
  }
  // Gives the control the focus by a click beside its thumb and presses the key.
  void keyOn(const std::function<KxControl*()>& control, BYTE key, int times = 1) {
    KxRect r;
    session_->run([&] { r = control()->bounds(); });
    // The point one pixel in from the left and two up from the bottom of the bounds is used to
    // give focus without grabbing the thumb; tap then waits for idle after each key.
    session_->click(r.x + 1, r.bottom() - 2);
    session_->tap(key, times);
  }
  // Copies the device's state and keeps only its register writes, as address and value pairs in
  // log order, so a test can check the last writes a change caused.
  static std::vector<std::pair<std::uint16_t, std::uint16_t>> orinRegisterWrites(devsim::DeviceId id) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> writes;
    const devsim::OrinState state = *devsim::orinState(id);
    for (const devsim::OrinEvent& e : state.log) {
      if (e.kind == devsim::OrinEvent::Kind::RegisterWrite) {
        writes.emplace_back(e.address, e.value);
      }
    }
    return writes;
  }
};

TEST_F(ModelPageTest, OrinInputSliderStopsAtEighteenDecibels) {
  const devsim::DeviceId id = openOn("orin-unit4");
  // After one Page Up on slider 0, the test expects the value 175 and a read-out of 18.00 dB.
  keyOn([&] { return orin().slider(0); }, VK_PRIOR);
  std::int16_t value = 0;
  session_->run([&] { value = orin().slider(0)->value(); });
  EXPECT_EQ(value, 175);
  EXPECT_EQ(text([&] { return orin().readout(0); }), "18.00 dB");
  // Ganged by default: the partner first, then the slider itself.
  const auto writes = orinRegisterWrites(id);
  ASSERT_GE(writes.size(), 2u);
  // Only the last two writes are compared, so any earlier entries in the log do not affect the
  // result.
  EXPECT_EQ(writes[writes.size() - 2],
            (std::pair<std::uint16_t, std::uint16_t>{kFirstVolumeRegister + 1, 175}));
  EXPECT_EQ(writes.back(), (std::pair<std::uint16_t, std::uint16_t>{kFirstVolumeRegister, 175}));
}

TEST_F(ModelPageTest, OrinGangedOutputSliderSendsBothInOrder) {
  const devsim::DeviceId id = openOn("orin-unit4");
  // Slider 3 runs 0 to 128 over its track: row 119 is 100.
  dragSlider([&] { return orin().slider(3); }, 119);
  std::int16_t left = 0;
  std::int16_t right = 0;
  // Both values are read in one run, so they come from the same state of the page.
  session_->run([&] {
    left = orin().slider(2)->value();
    right = orin().slider(3)->value();
  });
  EXPECT_EQ(left, 100);
  EXPECT_EQ(right, 100);
  const auto writes = orinRegisterWrites(id);
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[writes.size() - 2],
            (std::pair<std::uint16_t, std::uint16_t>{kFirstVolumeRegister + 2, 100}));
  EXPECT_EQ(writes.back(), (std::pair<std::uint16_t, std::uint16_t>{kFirstVolumeRegister + 3, 100}));
  EXPECT_EQ(text([&] { return orin().readout(1); }), "-10.12 dB");
}

TEST_F(ModelPageTest, OrinDeviceClockTakesTheAnalogInputsOutOfUse) {
  openOn("orin-unit4");
  // The first ends the test if either input is still enabled or checked, which is why each pair is
  // or-ed; for the mix boxes the third of each kind is checked.
  session_->click(24, 213); // the second clock button
  bool analogEnabled = true;
  bool analogChecked = true;
  bool mixEnabled = true;
  bool clockChecked = false;
  session_->run([&] {
    analogEnabled = orin().analogInputButton(0)->isEnabled() || orin().analogInputButton(1)->isEnabled();
    analogChecked = orin().analogInputButton(0)->isChecked() || orin().analogInputButton(1)->isChecked();
    mixEnabled = orin().analogMixBox(2)->isEnabled() || orin().digitalMixBox(2)->isEnabled();
    // The clock pair must read as one of two: the second checked and the first cleared.
    clockChecked = orin().clockButton(1)->isChecked() && !orin().clockButton(0)->isChecked();
  });
  EXPECT_FALSE(analogEnabled);
  EXPECT_FALSE(analogChecked);
  EXPECT_FALSE(mixEnabled);
  EXPECT_TRUE(clockChecked);
  session_->click(24, 195); // back to the first
  session_->run([&] {
    // On the first clock again, both inputs must be usable, with the second one left checked.
    analogEnabled = orin().analogInputButton(0)->isEnabled() && orin().analogInputButton(1)->isEnabled();
    // The clock forced the second analog input.
    analogChecked = orin().analogInputButton(1)->isChecked();
  });
  EXPECT_TRUE(analogEnabled);
  EXPECT_TRUE(analogChecked);
}

TEST_F(ModelPageTest, OrinAutomaticFrequencyTwiceReturnsToItsFirstState) {
  openOn("orin-unit4");
  // Packs the automatic button and the three frequency buttons into a four-letter code, for
  // example A000 for automatic on with none checked, or -010 for automatic off with the second
  // checked, so whole states compare at once.
  const auto states = [&] {
    std::string s;
    session_->run([&] {
      s += orin().autoFreqButton()->isChecked() ? 'A' : '-';
      for (std::int32_t i = 0; i < 3; ++i) {
        s += orin().freqButton(i)->isChecked() ? '1' : '0';
      }
    });
    return s;
  };
  const std::string first = states();
  EXPECT_EQ(first, "A000");
  // The same point is clicked twice, and the code must come back to its first value.
  session_->click(162, 246);
  EXPECT_EQ(states(), "-010");
  session_->click(162, 246);
  EXPECT_EQ(states(), first);
}

TEST_F(ModelPageTest, OrinPageWithoutAModelShowsEverythingDisabled) {
  plug("generic");
  plug("orin-unit4");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  // The page is disabled for the generic device; shown anyway, it has no model to show.
  bool anyEnabled = true;
  session.run([&] {
    // The pane is selected through the tab control itself rather than by a click on its disabled
    // tab.
    session.dialog().tabs()->selectPane(kModelTab);
    anyEnabled = orin().slider(0)->isEnabled() || orin().gangBox()->isEnabled() ||
                 orin().clockButton(0)->isEnabled() || orin().analogMixBox(0)->isEnabled();
  });
  EXPECT_FALSE(anyEnabled);
  // The read-outs are expected to be empty strings rather than some default value.
  EXPECT_EQ(text([&] { return orin().readout(0); }), "");
  EXPECT_EQ(text([&] { return orin().readout(1); }), "");
}

TEST_F(ModelPageTest, OrinSettingsAreSavedWhenThePageIsHidden) {
  openOn("orin-unit4");
  session_->click(24, 111); // the second analog input
  // Nothing is stored while the page stays shown; moving to tab 0 hides the page, and InputSrcA
  // must then hold 1, the second input counted from zero.
  EXPECT_FALSE(setting("OrinSettings").has_value());
  session_->chooseTab(0);
  std::uint32_t stored = 0;
  EXPECT_TRUE(KxRegistryKey(KxString(kSettingsPath)).subKey("OrinSettings")->readDword("InputSrcA", stored));
  EXPECT_EQ(stored, 1u);
}

TEST_F(ModelPageTest, PyxisOtherInputsDisableTheInputSliders) {
  const devsim::DeviceId id = openOn("pyxis-1");
  KxRect list;
  session_->run([&] { list = pyxis().inputList()->bounds(); });
  // Clicks the list, then presses Down twice; the device must then report selector 3.
  session_->chooseInList(list.x + 10, list.centreY(), 2);
  EXPECT_EQ(devsim::pyxisState(id)->selector, 3);
  bool enabled = true;
  std::int16_t value = 1;
  std::int16_t minimum = 0;
  session_->run([&] {
    enabled = pyxis().slider(PyxisPage::kInputLeft)->isEnabled();
    value = pyxis().slider(PyxisPage::kInputLeft)->value();
    minimum = pyxis().slider(PyxisPage::kInputLeft)->minimum();
  });
  EXPECT_FALSE(enabled);
  // The disabled slider rests at 0, and the read-out follows it with 0 dB.
  EXPECT_EQ(value, 0);
  // The range the line input gave stays.
  EXPECT_EQ(minimum, -24);
  EXPECT_EQ(text([&] { return pyxis().inputReadout(); }), "0 dB");
}

TEST_F(ModelPageTest, PyxisVolumeWordsShowInWholeDecibelsRoundedDown) {
  // The settings are written before the page opens so that it takes its starting values from them;
  // the expected -11 on both the slider and the read-out is VolOutL's word rounded down to a whole
  // decibel.
  const KxRegistryKey key{KxString(kSettingsPath)};
  const auto stored = key.subKey("PyxisSettings");
  const std::pair<const char*, std::uint32_t> values[] = {
      {"InputSelector", 1}, {"VolInL", 0},       {"VolInR", 0},  {"MuteIn_1", 0}, {"MuteIn_2", 0},
      {"MuteIn_3", 0},      {"VolOutL", 0xF5FF}, {"VolOutR", 0}, {"MuteOut", 0},  {"GangMode", 1}};
  for (const auto& [name, value] : values) {
    stored->writeDword(name, value);
  }
  openOn("pyxis-1");
  std::int16_t position = 0;
  session_->run([&] { position = pyxis().slider(PyxisPage::kOutputLeft)->value(); });
  EXPECT_EQ(position, -11);
  EXPECT_EQ(text([&] { return pyxis().outputReadout(); }), "-11 dB");
}

TEST_F(ModelPageTest, PyxisGangedOutputSliderSendsLeftThenBoth) {
  const devsim::DeviceId id = openOn("pyxis-1");
  // The device's output starts at -12 dB. The output sliders run -60 to 0 over their
  // tracks: row 174 is -24.
  dragSlider([&] { return pyxis().slider(PyxisPage::kOutputLeft); }, 174);
  std::vector<std::vector<std::uint8_t>> sent;
  const std::vector<devsim::ClassRequestRecord> requests = devsim::classRequests(id);
  // Keeps, in the order the device received them, the payloads of the volume requests for both
  // channels whose index carries 2 in its high byte.
  for (const devsim::ClassRequestRecord& r : requests) {
    // SET_CUR of the output unit's volume, both channels.
    if (r.setup.requestType == 0x21 && r.setup.request == 0x01 && r.setup.value == 0x02FF &&
        (r.setup.index >> 8) == 2) {
      sent.push_back(r.data);
    }
  }
  ASSERT_GE(sent.size(), 2u);
  // Each payload holds the two channels in turn: the first changes only the left channel and
  // leaves the right at its starting value, and the second sends the left's new value for both.
  EXPECT_EQ(sent[sent.size() - 2], (std::vector<std::uint8_t>{0x00, 0xE8, 0x00, 0xF4}));
  EXPECT_EQ(sent.back(), (std::vector<std::uint8_t>{0x00, 0xE8, 0x00, 0xE8}));
  EXPECT_EQ(text([&] { return pyxis().outputReadout(); }), "-24 dB");
}

TEST_F(ModelPageTest, PyxisMuteBoxesFollowTheSelectedInput) {
  const devsim::DeviceId id = openOn("pyxis-1");
  KxRect mute;
  session_->run([&] { mute = pyxis().inputMuteBox()->bounds(); });
  // The click lands near the box's left edge at mid-height, which must mute the first input on the
  // device.
  session_->click(mute.x + 6, mute.centreY());
  EXPECT_TRUE(devsim::pyxisState(id)->inputMutes[0]);
  KxRect list;
  session_->run([&] { list = pyxis().inputList()->bounds(); });
  // After the list moves two items down, the box shows the mute state of the newly chosen input,
  // not of the one just muted.
  session_->chooseInList(list.x + 10, list.centreY(), 2);
  bool checked = true;
  session_->run([&] { checked = pyxis().inputMuteBox()->isChecked(); });
  // The digital audio connector is not muted.
  EXPECT_FALSE(checked);
}

} // namespace
} // namespace paneltest
