// The USB page: what the device's descriptors offer, the correction of a choice the device
// cannot stream, the channel lists and the resolution note.
#include <driver/panel/usb_page.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/static_text.h>

#include "panel_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace paneltest {
namespace {

// What the page shows, in short: enabled rate and width buttons ("1" or "0" each), the
// checked ones, the channel items, the directions' boxes and the note.
struct UsbView {
  // One character per rate button, first button first: '1' when that button is enabled;
  // checkedRates uses the same layout for the check marks, and widths and checkedWidths do the
  // same for the four width buttons.
  std::string rates;
  std::string widths;
  std::string checkedRates;
  std::string checkedWidths;
  std::vector<std::string> outputItems;
  std::vector<std::string> inputItems;
  bool outputBoxEnabled = false;
  bool outputBoxChecked = false;
  bool inputBoxEnabled = false;
  bool inputLabelEnabled = false;
  bool configurationsShown = false;
  std::int32_t configurations = 0;
  bool noteShown = false;
  std::int32_t rate = 0;
  std::int32_t bits = 0;
  std::int32_t outputChannels = 0;
  std::int32_t inputChannels = 0;
};

// Adds a snapshot of the USB page to PanelTest, whose plug and start set up the simulated device
// and the session.
class UsbPageTest : public PanelTest {
protected:
  // Every read happens inside session_->run, on the host thread that owns the dialog, so the
  // snapshot is taken between two messages and not while the page is changing.
  UsbView view() {
    UsbView v;
    session_->run([&] {
      UsbPage& page = *session_->dialog().usbPage();
      // The page is taken to have five rate buttons and four width buttons; the strings always
      // have these lengths.
      for (std::int32_t i = 0; i < 5; ++i) {
        v.rates += page.rateButton(i)->isEnabled() ? '1' : '0';
        v.checkedRates += page.rateButton(i)->isChecked() ? '1' : '0';
      }
      for (std::int32_t i = 0; i < 4; ++i) {
        v.widths += page.widthButton(i)->isEnabled() ? '1' : '0';
        v.checkedWidths += page.widthButton(i)->isChecked() ? '1' : '0';
      }
      for (std::int32_t i = 0; i < page.outputList()->itemCount(); ++i) {
        v.outputItems.emplace_back(page.outputList()->itemText(i).text());
      }
      for (std::int32_t i = 0; i < page.inputList()->itemCount(); ++i) {
        v.inputItems.emplace_back(page.inputList()->itemText(i).text());
      }
      v.outputBoxEnabled = page.outputBox()->isEnabled();
      v.outputBoxChecked = page.outputBox()->isChecked();
      v.inputBoxEnabled = page.inputBox()->isEnabled();
      v.inputLabelEnabled = page.inputLabel()->isEnabled();
      v.configurationsShown = page.configurationList()->isVisible();
      v.configurations = page.configurationList()->itemCount();
      // The note counts as shown when its first line is visible.
      v.noteShown = page.noteLine(0)->isVisible();
      v.rate = page.rate();
      v.bits = page.bits();
      v.outputChannels = page.outputChannels();
      v.inputChannels = page.inputChannels();
    });
    return v;
  }
};

TEST_F(UsbPageTest, AStereoDeviceWithOneConfiguration) {
  plug("generic");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  const UsbView v = view();
  // The first rate button is disabled and the other four are enabled; only the second is checked.
  EXPECT_EQ(v.rates, "01111");
  // The first and third width buttons are enabled, and the checked one is the first.
  EXPECT_EQ(v.widths, "1010");
  EXPECT_EQ(v.checkedRates, "01000");
  EXPECT_EQ(v.checkedWidths, "1000");
  // One alternate setting per width, each of two channels.
  EXPECT_EQ(v.outputItems, (std::vector<std::string>{"1+2"}));
  EXPECT_EQ(v.inputItems, (std::vector<std::string>{"1+2"}));
  EXPECT_FALSE(v.configurationsShown);
  EXPECT_EQ(v.outputChannels, 2);
  EXPECT_EQ(v.inputChannels, 2);
  EXPECT_FALSE(v.noteShown);
}

TEST_F(UsbPageTest, SeveralConfigurationsAreListed) {
  plug("multi-config");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  const UsbView v = view();
  EXPECT_TRUE(v.configurationsShown);
  EXPECT_EQ(v.configurations, 3);
}

TEST_F(UsbPageTest, ChannelItemsCountUpToEight) {
  // Alternate settings of every channel count from 1 to 8.
  devsim::Profile profile = *devsim::findProfile("eight-channel");
  profile.name = "any-count";
  for (auto& configuration : profile.configurations) {
    for (auto& usbInterface : configuration.interfaces) {
      // The settings are copied before the loop, because push_back into the vector being walked
      // could move its elements under the range loop.
      const auto settings = usbInterface.alternateSettings;
      for (const auto& setting : settings) {
        // Only 8-channel settings pass the condition, and each one gets seven copies with 1 to 7
        // channels, so every count from 1 to 8 is offered.
        for (std::uint8_t c = 1; c < 8 && setting.format.channels == 8; ++c) {
          auto fewer = setting;
          fewer.format.channels = c;
          usbInterface.alternateSettings.push_back(fewer);
        }
      }
    }
  }
  // Registered under the new name, so the plug below finds this changed copy.
  devsim::defineProfile(profile);
  plug("any-count");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  // One item per channel count: "1", then "1+2", then "1...n" from three channels on.
  EXPECT_EQ(view().outputItems,
            (std::vector<std::string>{"1", "1+2", "1...3", "1...4", "1...5", "1...6", "1...7", "1...8"}));
}

TEST_F(UsbPageTest, AnOutputOnlyDeviceKeepsItsOnlyDirectionOn) {
  plug("outputs-only");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  const UsbView v = view();
  // With no inputs, both of the input's controls are disabled, and the output box is checked but
  // disabled, so the only direction cannot be switched off.
  EXPECT_FALSE(v.inputBoxEnabled);
  EXPECT_FALSE(v.inputLabelEnabled);
  EXPECT_FALSE(v.outputBoxEnabled);
  EXPECT_TRUE(v.outputBoxChecked);
  EXPECT_EQ(v.inputChannels, 0);
  EXPECT_EQ(v.outputChannels, 2);
}

TEST_F(UsbPageTest, SwitchingADirectionOffReportsNoChannels) {
  plug("generic");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  // Coordinates are in the dialog's client area; a second click at the same point switches the
  // input back on.
  session.click(21, 127); // the input box
  UsbView v = view();
  EXPECT_EQ(v.inputChannels, 0);
  // Output is now the only direction in use: its box cannot be switched off.
  EXPECT_FALSE(v.outputBoxEnabled);
  session.click(21, 127);
  v = view();
  EXPECT_EQ(v.inputChannels, 2);
  // With both directions in use again, either box may be switched off.
  EXPECT_TRUE(v.outputBoxEnabled);
}

TEST_F(UsbPageTest, AWidthTheDeviceLacksStepsToOneItHas) {
  // Only 44100 and 48000 Hz at 24 bits; the device starts at 16 bits as far as the page
  // knows, because the chosen width is taken from a report the page then corrects.
  devsim::Profile profile = *devsim::findProfile("generic");
  profile.name = "only-24";
  for (auto& configuration : profile.configurations) {
    for (auto& usbInterface : configuration.interfaces) {
      for (auto& alternate : usbInterface.alternateSettings) {
        alternate.format.bits = 24;
        // Every alternate setting now offers 24 bits at two rates, so no other width can stream.
        alternate.format.rates = {44100, 48000};
      }
    }
  }
  profile.format = {44100, 2, 16, 2, 16, 0};
  devsim::defineProfile(profile);
  plug("only-24");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  const UsbView v = view();
  // Only two rate buttons stay enabled, one for each rate the settings list.
  EXPECT_EQ(v.rates, "01100");
  EXPECT_EQ(v.widths, "0010");
  // 16 steps through 32 to 24.
  EXPECT_EQ(v.bits, 24);
  // The check mark follows the corrected width to the third button.
  EXPECT_EQ(v.checkedWidths, "0010");
}

TEST_F(UsbPageTest, TheNoteShowsWhileTheWidthDiffersFromTheAsioResolution) {
  // The stored ASIO resolution is read when the driver starts, so it is written before start.
  writeSetting("Resolution", 24);
  plug("generic");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  EXPECT_TRUE(view().noteShown);
  session.click(126, 212); // 24 bits
  // Choosing the 24-bit width makes the width equal the stored resolution, and the note hides.
  EXPECT_FALSE(view().noteShown);
}

TEST_F(UsbPageTest, ChoosingAnotherDeviceStartsTheChoiceAfresh) {
  plug("generic");
  // Two devices are plugged, so the page has a device list to choose from.
  plug("eight-channel");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  session.click(25, 212); // 48000 Hz
  ASSERT_EQ(view().rate, 48000);
  // The list box at (150, 85) takes the focus, and one step down chooses the second device.
  session.chooseInList(150, 85, 1);
  const UsbView v = view();
  // The 48000 Hz chosen for the first device is not carried over; the new device starts from its
  // own choice.
  EXPECT_EQ(v.rate, 44100);
  EXPECT_EQ(v.outputChannels, 8);
  EXPECT_EQ(v.inputChannels, 8);
}

} // namespace
} // namespace paneltest
