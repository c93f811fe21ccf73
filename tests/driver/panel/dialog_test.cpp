// The dialog's pages follow the attached devices while it is open: the optional pages come
// and go with the devices that need them and are enabled for the current device.
#include <driver/device/device_manager.h>
#include <driver/panel/controls_page.h>
#include <driver/panel/orin_page.h>
#include <driver/panel/pyxis_page.h>
#include <driver/panel/usb_page.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/popup_list.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/tab_ctrl.h>
#include <driver/toolkit/tab_pane.h>

#include "panel_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace paneltest {
namespace {

struct PageView {
  std::string label;
  bool enabled;
  bool operator==(const PageView&) const = default;
};

void PrintTo(const PageView& p, std::ostream* os) { *os << p.label << (p.enabled ? "" : " (disabled)"); }

class DialogTest : public PanelTest {
protected:
  // The tab labels in order, with whether each page is enabled.
  std::vector<PageView> pages() {
    std::vector<PageView> seen;
    session_->run([&] {
      KxTabCtrl* tabs = session_->dialog().tabs();
      for (std::int32_t i = 0; i < tabs->paneCount(); ++i) {
        seen.push_back({tabs->pane(i)->resolvedText().text(), tabs->pane(i)->isEnabled()});
      }
    });
    return seen;
  }
  std::int32_t selectedTab() {
    std::int32_t index = -1;
    session_->run([&] { index = session_->dialog().tabs()->selectedIndex(); });
    return index;
  }
};

TEST_F(DialogTest, WithoutADeviceOnlyTheThreeFixedPages) {
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  const auto seen = pages();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (PageView{"USB", true}));
  EXPECT_EQ(seen[1], (PageView{"ASIO", true}));
  EXPECT_EQ(seen[2], (PageView{"About", true}));
  std::string title;
  session.run([&] { title = session.dialog().text().text(); });
  EXPECT_EQ(title, "Corvanta Control Panel 2.1.5.0");
}

TEST_F(DialogTest, OptionalPagesFollowTheDevicesAndTheCurrentOne) {
  plug("generic");
  plug("orin-unit4");
  plug("mixer");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  // The first device's mixer is none, so the Controls page (created for the third) is
  // disabled, and so is the Orin page.
  const std::vector<PageView> expected = {
      {"USB", true}, {"ASIO", true}, {"About", true}, {"Orin", false}, {"Controls", false}};
  auto seen = pages();
  EXPECT_EQ(seen, expected);
  ASSERT_EQ(seen.size(), expected.size());

  // Choosing the Orin device in the USB page's device list enables its page.
  session.chooseInList(150, 85, 1);
  seen = pages();
  EXPECT_EQ(seen[3], (PageView{"Orin", true}));
  EXPECT_EQ(seen[4], (PageView{"Controls", false}));
  session.chooseInList(150, 85, 1);
  seen = pages();
  EXPECT_EQ(seen[3], (PageView{"Orin", false}));
  EXPECT_EQ(seen[4], (PageView{"Controls", true}));
}

TEST_F(DialogTest, ADeviceChosenWithTheMouseFromTheOpenList) {
  plug("generic");
  plug("pyxis-1");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  // The arrow at the right end of the device list opens its pop-up; the second row is chosen.
  KxRect box;
  session.run([&] { box = session.dialog().usbPage()->deviceList()->bounds(); });
  session.click(box.right() - box.height / 2, box.centreY());
  KxRect rows;
  std::int32_t line = 0;
  bool open = false;
  session.run([&] {
    const KxPopupList* popup = session.dialog().usbPage()->deviceList()->popupList();
    open = popup->isOpen();
    rows = popup->bounds();
    line = popup->lineHeight();
  });
  ASSERT_TRUE(open);
  session.click(rows.x + rows.width / 3, rows.y + 2 + line + line / 2);
  const auto seen = pages();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3], (PageView{"Pyxis", true}));
  std::int32_t chosen = -1;
  session.run([&] { chosen = session.dialog().usbPage()->deviceList()->selectedIndex(); });
  EXPECT_EQ(chosen, 1);
}

TEST_F(DialogTest, AnOrinDeviceArrivingAddsItsPageDisabled) {
  plug("generic");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  ASSERT_EQ(pages().size(), 3u);
  plug("orin-unit4");
  ASSERT_TRUE(session.idle());
  auto seen = pages();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3], (PageView{"Orin", false}));
  std::int32_t listed = 0;
  session.run([&] { listed = session.dialog().usbPage()->deviceList()->itemCount(); });
  EXPECT_EQ(listed, 2);
}

TEST_F(DialogTest, TheOnlyDeviceArrivingBecomesCurrentAndEnablesItsPage) {
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  plug("orin-unit4");
  ASSERT_TRUE(session.idle());
  const auto seen = pages();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3], (PageView{"Orin", true}));
}

// The first slider inside the control, none without one.
KxControl* firstSlider(KxControl* control) {
  for (std::int32_t i = 0; i < control->childCount(); ++i) {
    KxControl* child = control->childAt(i);
    if (child->kindCode() == kKindSlider) {
      return child;
    }
    if (KxControl* found = firstSlider(child)) {
      return found;
    }
  }
  return nullptr;
}

TEST_F(DialogTest, RemovingTheDeviceOfThePageOnShowShowsTheUsbPageFirst) {
  struct Case {
    const char* profile;
    bool holdCapture; // the thumb held down, else the slider only focused
  };
  // Tabs: USB, ASIO, About, then the device's page.
  constexpr std::int32_t kDevicePage = 3;
  for (const Case& c : {Case{"orin-unit4", false}, Case{"orin-unit4", true}, Case{"pyxis-1", true},
                        Case{"mixer", false}, Case{"mixer", true}}) {
    SCOPED_TRACE(std::string(c.profile) + (c.holdCapture ? " with the capture" : " with the focus"));
    TearDown();
    SetUp();
    plug("generic");
    const devsim::DeviceId id = plug(c.profile);
    PanelSession& session = start();
    ASSERT_TRUE(session.open());
    session.chooseInList(150, 85, 1);
    session.chooseTab(kDevicePage);
    ASSERT_EQ(selectedTab(), kDevicePage);
    KxControl* slider = nullptr;
    KxRect thumb;
    session.run([&] {
      slider = firstSlider(session.dialog().tabs()->pane(kDevicePage));
      thumb = static_cast<KxSlider*>(slider)->thumb();
    });
    ASSERT_NE(slider, nullptr);
    session.press(thumb.centreX(), thumb.centreY());
    if (!c.holdCapture) {
      session.release(thumb.centreX(), thumb.centreY());
    }
    ASSERT_TRUE(session.idle());
    KxControl* focused = nullptr;
    session.run([&] { focused = session.dialog().focusedControl(); });
    ASSERT_EQ(focused, slider);
    ASSERT_EQ(session.capturing(), c.holdCapture);

    devsim::unplug(id);
    ASSERT_TRUE(session.idle());
    EXPECT_EQ(selectedTab(), 0);
    EXPECT_EQ(pages().size(), 3u);
    bool usbShown = false;
    KxControl* captured = slider;
    session.run([&] {
      usbShown = session.dialog().usbPage()->isEffectivelyVisible();
      focused = session.dialog().focusedControl();
      captured = session.dialog().capturedControl();
    });
    EXPECT_TRUE(usbShown);
    EXPECT_NE(focused, slider);
    EXPECT_EQ(captured, nullptr);
    // The button comes up over a page that is gone.
    session.release(thumb.centreX(), thumb.centreY());
    ASSERT_TRUE(session.idle());
    session.pressOk();
    EXPECT_EQ(session.result(), ASE_OK);
  }
}

TEST_F(DialogTest, APageHoldingTheModelOfARemovedDeviceStaysSafe) {
  // Two Orin devices: the page stays when the shown one goes, and its model with it.
  const devsim::DeviceId first = plug("orin-unit4");
  const devsim::DeviceId second = plug("orin-unit5");
  PanelSession& session = start();
  ASSERT_TRUE(session.open());
  session.chooseInList(150, 85, 1);
  session.chooseTab(3);
  bool holds = false;
  session.run([&] { holds = session.dialog().orinPage()->holdsModel(); });
  ASSERT_TRUE(holds);
  devsim::unplug(second);
  ASSERT_TRUE(session.idle());
  ASSERT_EQ(pages().size(), 4u);
  // The device's model went with it; the page shows the remaining device's instead.
  std::uint32_t before = 0;
  session.run([&] { before = devsim::orinState(first)->log.size(); });
  session.run([&] { holds = session.dialog().orinPage()->holdsModel(); });
  EXPECT_TRUE(holds);
  session.click(24, 111); // the second analog input
  EXPECT_GT(devsim::orinState(first)->log.size(), before);
  session.pressOk();
  EXPECT_EQ(session.result(), ASE_OK);
}

} // namespace
} // namespace paneltest
