// What the driver applies when its control panel closes: the settings written, the device's
// format set, and whether the host is asked to load the driver again.
#include <driver/panel/asio_page.h>
#include <driver/panel/usb_page.h>

#include "panel_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace paneltest {
namespace {

// Index of the ASIO tab in the panel.
constexpr std::int32_t kAsioTab = 1;

class ControlPanelTest : public PanelTest {};

TEST_F(ControlPanelTest, BeforeInitTheModeIsInvalid) {
  const auto driver = kxtest::makeDriver();
  // Before init, controlPanel refuses and shows no message.
  EXPECT_EQ(driver->controlPanel(), ASE_InvalidMode);
  EXPECT_EQ(restartMessages(), 0u);
}

TEST_F(ControlPanelTest, OkWithoutChangesAppliesNothing) {
  const devsim::DeviceId id = plug("generic");
  PanelSession& session = start();
  const kernel::StreamFormat before = devsim::streamInfo(id)->format;
  const auto resolution = setting("Resolution");
  ASSERT_TRUE(session.open());
  session.pressOk();
  EXPECT_EQ(session.result(), ASE_OK);
  EXPECT_FALSE(session.driver().restartPending());
  EXPECT_EQ(restartMessages(), 0u);
  // With no change, OK leaves the device format as it was and writes neither SwapLSBMSB nor
  // PerformanceMode; nullopt means the value is absent.
  EXPECT_EQ(devsim::streamInfo(id)->format, before);
  EXPECT_EQ(setting("Resolution"), resolution);
  EXPECT_EQ(setting("SwapLSBMSB"), std::nullopt);
  EXPECT_EQ(setting("PerformanceMode"), std::nullopt);
}

TEST_F(ControlPanelTest, ClosingByTheWindowAsksForARestartAndLaterCallsOnlySayIt) {
  plug("generic");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  session.closeByWindow();
  EXPECT_EQ(session.result(), ASE_OK);
  EXPECT_TRUE(session.driver().restartPending());
  // No host callbacks to ask: the user is told instead.
  EXPECT_EQ(restartMessages(), 1u);

  ASIOError again = ASE_OK;
  // Once a restart is pending, controlPanel no longer opens: it returns ASE_NotPresent and repeats
  // the restart message, so two boxes are recorded.
  session.run([&] { again = session.driver().controlPanel(); });
  EXPECT_EQ(again, ASE_NotPresent);
  const auto boxes = kxtest::shownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "You must restart the application to activate the changes.");
  EXPECT_EQ(boxes[1].caption, "ASIO Driver");
}

// One change made before OK and what must follow: stored values (nullopt for not written), the
// device's rate and input channels, and whether a restart is asked for.
struct ApplyCase {
  std::string name;
  std::function<void(PanelSession&)> act;
  std::optional<std::uint32_t> resolution;
  std::optional<std::uint32_t> swap;
  std::optional<std::uint32_t> mode;
  std::uint32_t rate;
  std::uint32_t inputs;
  bool restart;
};

TEST_F(ControlPanelTest, ApplyStepsAfterOk) {
  // Dithering alone asks for no restart because it is stored when clicked; each other change does
  // ask. Only the latency case writes PerformanceMode.
  const ApplyCase cases[] = {
      {"nothing", [](PanelSession&) {}, 16, std::nullopt, std::nullopt, 44100, 2, false},
      {"resolution 24",
       [](PanelSession& s) {
         s.chooseTab(kAsioTab);
         s.click(24, 118);
       },
       24, std::nullopt, std::nullopt, 44100, 2, true},
      {"byte swap",
       [](PanelSession& s) {
         s.chooseTab(kAsioTab);
         s.click(175, 104);
       },
       16, 1, std::nullopt, 44100, 2, true},
      {"latency mode Highspeed",
       [](PanelSession& s) {
         s.chooseTab(kAsioTab);
         s.chooseInList(60, 204, -3);
       },
       16, std::nullopt, 1, 44100, 2, true},
      {"rate 48000", [](PanelSession& s) { s.click(25, 212); }, 16, std::nullopt, std::nullopt, 48000, 2,
       true},
      {"input off", [](PanelSession& s) { s.click(21, 127); }, 16, std::nullopt, std::nullopt, 44100, 0,
       true},
      {"dithering only",
       [](PanelSession& s) {
         s.chooseTab(kAsioTab);
         s.click(175, 84);
       },
       16, std::nullopt, std::nullopt, 44100, 2, false},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh system, so no settings or devices remain from the case before.
    TearDown();
    SetUp();
    const devsim::DeviceId id = plug("generic");
    PanelSession& session = start();
    ASSERT_TRUE(session.open());
    c.act(session);
    session.pressOk();
    EXPECT_EQ(session.result(), ASE_OK);
    EXPECT_EQ(setting("Resolution"), c.resolution);
    EXPECT_EQ(setting("SwapLSBMSB"), c.swap);
    EXPECT_EQ(setting("PerformanceMode"), c.mode);
    EXPECT_EQ(devsim::streamInfo(id)->format.rate, c.rate);
    EXPECT_EQ(devsim::streamInfo(id)->format.inputChannels, c.inputs);
    EXPECT_EQ(session.driver().restartPending(), c.restart);
    // With no host callbacks set, a pending restart is told to the user once.
    EXPECT_EQ(restartMessages(), c.restart ? 1u : 0u);
    // The running object keeps its mode until it is created again.
    EXPECT_EQ(session.driver().performanceMode(), 4);
  }
}

} // namespace
} // namespace paneltest
