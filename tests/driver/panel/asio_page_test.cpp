// The ASIO page: the latency mode with its "Normal + MME" rules and latency lines, the
// process priority, dithering written at once.
#include <driver/host/latency_model.h>
#include <driver/panel/asio_page.h>
#include <driver/panel/usb_page.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/static_text.h>

#include "panel_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace paneltest {
namespace {

// Index of the ASIO tab; the points below are client coordinates of its latency list, priority
// list and dithering box.
constexpr std::int32_t kAsioTab = 1;
constexpr POINT kLatencyList{60, 204};
constexpr POINT kPriorityList{330, 124};
constexpr POINT kDitherBox{175, 84};
// In the latency list, Normal + MME is item 4 and Normal is item 3.
constexpr std::int32_t kNormalMmeItem = 4;
constexpr std::int32_t kNormalItem = 3;

class AsioPageTest : public PanelTest {
protected:
  // Reads a value from the ASIO page inside session_->run, where the page is used, and hands the
  // result back to the test.
  template <typename T>
  T read(const std::function<T(AsioPage&)>& what) {
    T value{};
    session_->run([&] { value = what(*session_->dialog().asioPage()); });
    return value;
  }
  std::int32_t latencyItem() {
    return read<std::int32_t>([](AsioPage& p) { return p.latencyList()->selectedIndex(); });
  }
};

TEST_F(AsioPageTest, StoredNormalMmeModeOpensSelectedOnASixteenBitDevice) {
  // Mode 6 is stored before the panel opens; on a device with a 16-bit format it stays 6 and shows
  // as item 4.
  writeSetting("PerformanceMode", 6);
  plug("generic");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  EXPECT_EQ(latencyItem(), kNormalMmeItem);
  EXPECT_EQ(session_->dialog().performanceMode(), 6);
}

TEST_F(AsioPageTest, NormalMmeChoosesTheUsbPagesSixteenBitsAt44100) {
  plug("generic");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  // 48000 Hz and 24 bits on the USB page first.
  session.click(25, 212);
  session.click(126, 212);
  std::int32_t rate = 0;
  std::int32_t bits = 0;
  session.run([&] {
    rate = session.dialog().usbPage()->rate();
    bits = session.dialog().usbPage()->bits();
  });
  ASSERT_EQ(rate, 48000);
  ASSERT_EQ(bits, 24);
  session.chooseTab(kAsioTab);
  // The last argument moves the selection by that many items, so the difference steps from the
  // current item to item 4.
  session.chooseInList(kLatencyList.x, kLatencyList.y, kNormalMmeItem - latencyItem());
  EXPECT_EQ(latencyItem(), kNormalMmeItem);
  session.run([&] {
    rate = session.dialog().usbPage()->rate();
    bits = session.dialog().usbPage()->bits();
  });
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(bits, 16);
  // Back on the USB page only 44100 Hz and 16 bits can be chosen.
  session.chooseTab(0);
  std::string enabled;
  session.run([&] {
    UsbPage& usb = *session.dialog().usbPage();
    // One character per button, '1' for enabled: five rate buttons first, then four width buttons;
    // only the second rate and the first width are expected on.
    for (std::int32_t i = 0; i < 5; ++i) {
      enabled += usb.rateButton(i)->isEnabled() ? '1' : '0';
    }
    for (std::int32_t i = 0; i < 4; ++i) {
      enabled += usb.widthButton(i)->isEnabled() ? '1' : '0';
    }
  });
  EXPECT_EQ(enabled, "01000"
                     "1000");
}

TEST_F(AsioPageTest, NormalMmeFallsBackToNormalWithoutASixteenBitFormat) {
  writeSetting("PerformanceMode", 6);
  // The mixed-order device streams 24 bits only.
  plug("mixed-order-24");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  // The USB page's look at the device took the mode back at once ...
  EXPECT_EQ(session.dialog().performanceMode(), 4);
  // ... and the list shows it at the page's next refresh, here after a resolution choice.
  session.chooseTab(kAsioTab);
  // The same point is the 24-bit resolution choice in the control panel tests; choosing it
  // refreshes the page.
  session.click(24, 118);
  EXPECT_EQ(latencyItem(), kNormalItem);
  // The item cannot be chosen either.
  session.chooseInList(kLatencyList.x, kLatencyList.y, kNormalMmeItem - kNormalItem);
  // The step down to item 4 is refused, so the selection and the mode stay on Normal.
  EXPECT_EQ(latencyItem(), kNormalItem);
  EXPECT_EQ(session.dialog().performanceMode(), 4);
}

TEST_F(AsioPageTest, LatencyLinesFollowTheChosenMode) {
  plug("generic");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  session.chooseTab(kAsioTab);
  const auto lines = [&] {
    return read<std::string>([](AsioPage& p) {
      return std::string(p.outputLatencyText()->text().text()) + " | " + p.inputLatencyText()->text().text();
    });
  };
  const std::string normal = lines();
  EXPECT_NE(normal.find("Output latency : "), std::string::npos) << normal;
  EXPECT_NE(normal.find(" samples / "), std::string::npos) << normal;
  // Three items up from the opening selection is mode 1, whose preset builds the expected line
  // below.
  session.chooseInList(kLatencyList.x, kLatencyList.y, -3);
  EXPECT_NE(lines(), normal);
  // The driver's own numbers at its rate for the chosen mode.
  const PerformancePreset preset = performancePreset(1);
  const Latencies expected = estimateLatencies(44100, preset.preferredBufferSize, preset.transferMs);
  // Samples come from estimateLatencies at 44100 Hz and milliseconds are samples * 1000 / 44100 in
  // integer division; only the output half before " | " is compared.
  const std::string output = "Output latency : " + std::to_string(expected.output) + " samples / " +
                             std::to_string(expected.output * 1000 / 44100) + " ms";
  EXPECT_EQ(lines().substr(0, output.size()), output);
}

TEST_F(AsioPageTest, PriorityListShowsWhatTheSystemAccepted) {
  // The process is put in the realtime class before the panel opens.
  SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
  plug("generic");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  session.chooseTab(kAsioTab);
  const auto item = [&] {
    return read<std::int32_t>([](AsioPage& p) { return p.priorityList()->selectedIndex(); });
  };
  // A class the list does not name reads as "Normal".
  EXPECT_EQ(item(), 2);
  // One item down selects Above normal and sets the process class at once; one item up returns it
  // to Normal.
  session.chooseInList(kPriorityList.x, kPriorityList.y, 1);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(ABOVE_NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(item(), 3);
  session.chooseInList(kPriorityList.x, kPriorityList.y, -1);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(item(), 2);
}

TEST_F(AsioPageTest, DitheringIsWrittenAtOnceAndTwiceReturnsIt) {
  plug("generic");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  session.chooseTab(kAsioTab);
  const auto checked = [&] { return read<bool>([](AsioPage& p) { return p.ditherBox()->isChecked(); }); };
  EXPECT_FALSE(checked());
  session.click(kDitherBox.x, kDitherBox.y);
  // The value is stored as soon as the box is clicked, with no OK needed.
  EXPECT_EQ(setting("UseDithering"), 1u);
  EXPECT_TRUE(checked());
  session.click(kDitherBox.x, kDitherBox.y);
  EXPECT_EQ(setting("UseDithering"), 0u);
  EXPECT_FALSE(checked());
}

} // namespace
} // namespace paneltest
