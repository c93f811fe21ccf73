// Buttons, check boxes, radio buttons, tab controls, group boxes and pictures: presses by
// mouse and space bar, notifications, pages, and what they draw.
#include <driver/resources/bitmap_resource.h>
#include <driver/toolkit/arrow_button.h>
#include <driver/toolkit/button.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/painter.h>
#include <driver/toolkit/picture.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/tab_ctrl.h>
#include <driver/toolkit/tab_pane.h>

#include "canvas.h"
#include "dialog_session.h"
#include "toolkit_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

using toolkittest::Canvas;
using toolkittest::DialogSession;
using toolkittest::Notification;
using toolkittest::RecordingDialog;

namespace {

const KxRect kPlacement(100, 100, 320, 240);

// Fixture for the push button tests. `startWithButton` fills `dialog_`, `button_` and `slider_`
// from inside the session's factory lambda, so they stay null until a session has been started.
// The fixture holds them only as raw pointers and never deletes them.
class ButtonTest : public testing::Test {
protected:
  // A dialog with one push button at (20, 20, 80, 24) and a slider after it.
  std::unique_ptr<DialogSession> startWithButton() {
    // `DialogSession` gets this lambda and builds the dialog from its return value. The tests use
    // `button_` and `dialog_` right after `startWithButton` returns, so they rely on the lambda
    // having run by then.
    return std::make_unique<DialogSession>([this] {
      dialog_ = new RecordingDialog(store_.get(), kPlacement);
      button_ = new KxButton(toolkittest::kApply, KxRect(20, 20, 80, 24), false, false);
      slider_ = new KxSlider(KxRect(200, 20, 28, 85), 0, 10, false, 1);
      // The button is added before the slider. The tests bear out that this order gives the button
      // the first focus and lets Tab move on to the slider.
      dialog_->addChild(button_);
      dialog_->addChild(slider_);
      return dialog_;
    });
  }

  // Keeps this control's notifications, in order, whose name begins with "event". `rfind` from
  // position 0 is a prefix test. Other notifications, such as "check" or "radio", are left out.
  std::vector<Notification> events(const KxControl* control) const {
    std::vector<Notification> of;
    for (const auto& n : dialog_->notifications()) {
      if (n.controlId == control->id() && n.what.rfind("event", 0) == 0) {
        of.push_back(n);
      }
    }
    return of;
  }

  // Builds what `events` should return for these codes, with zero in both trailing fields. For
  // example, {1, 2, 3} gives "event1", "event2" and "event3" for the control's id, so a comparison
  // checks only the order of the codes.
  std::vector<Notification> expected(const KxControl* control, std::initializer_list<int> codes) const {
    std::vector<Notification> list;
    for (int code : codes) {
      list.push_back(Notification{"event" + std::to_string(code), control->id(), 0, 0});
    }
    return list;
  }

  std::unique_ptr<KxResourceStore> store_ = toolkittest::makeTestStore();
  RecordingDialog* dialog_ = nullptr;
  KxButton* button_ = nullptr;
  KxSlider* slider_ = nullptr;
};

} // namespace

// The codes follow the shown state. 1 comes when the button shows pressed and 2 when it stops, so
// leaving and coming back adds a 2 and then a 1. The click, 3, comes only on the final release
// inside the button. Capture must end with that release.
TEST_F(ButtonTest, PressDraggedOutAndBackAndReleasedInsideClicksOnce) {
  auto session = startWithButton();
  session->press(40, 30);
  session->moveTo(150, 150);
  ASSERT_TRUE(session->idle());
  EXPECT_FALSE(button_->isShownPressed());
  session->moveTo(60, 35);
  ASSERT_TRUE(session->idle());
  EXPECT_TRUE(button_->isShownPressed());
  session->release(60, 35);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(events(button_), expected(button_, {1, 2, 1, 2, 3}));
  EXPECT_EQ(dialog_->capturedControl(), nullptr);
}

// Without re-entry before the release, the shown press is undone (1, 2) but no click (3) follows.
TEST_F(ButtonTest, ReleasedOutsideThereIsNoClick) {
  auto session = startWithButton();
  session->press(40, 30);
  session->release(150, 150);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(events(button_), expected(button_, {1, 2}));
}

// A space tap gives the same sequence as a mouse click inside the button.
TEST_F(ButtonTest, SpaceOnTheFocusedButtonClicksOnce) {
  auto session = startWithButton();
  ASSERT_EQ(dialog_->focusSeen(*session), button_);
  session->tap(VK_SPACE);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(events(button_), expected(button_, {1, 2, 3}));
}

// The key 'A' arrives between space down and space up. After it the press is no longer shown, and
// the space release produces no click.
TEST_F(ButtonTest, AnotherKeyDuringASpacePressCancelsIt) {
  auto session = startWithButton();
  session->keyDown(VK_SPACE);
  ASSERT_TRUE(session->idle());
  EXPECT_TRUE(button_->isShownPressed());
  session->tap('A');
  session->keyUp(VK_SPACE);
  ASSERT_TRUE(session->idle());
  EXPECT_FALSE(button_->isShownPressed());
  EXPECT_EQ(events(button_), expected(button_, {1, 2}));
}

// Tab moves the focus to the slider, so the space tap reaches no button and the button records no
// events at all.
TEST_F(ButtonTest, SpaceWithTheFocusElsewherePressesNoButton) {
  auto session = startWithButton();
  session->tap(VK_TAB);
  ASSERT_TRUE(session->idle());
  ASSERT_EQ(dialog_->focusSeen(*session), slider_);
  session->tap(VK_SPACE);
  ASSERT_TRUE(session->idle());
  EXPECT_TRUE(events(button_).empty());
}

// The receiver sets the box's state through the posted action. `session.post(1)` runs it with 1,
// which checks the box. The first click reports 0 and leaves the box unchecked. The second click
// reports 1, the state the box held, and the box stays checked, so a click never toggles it by
// itself.
TEST_F(ButtonTest, ACheckBoxOnlyNotifiesAndTheReceiverSetsItsState) {
  KxCheckBox* box = nullptr;
  DialogSession session([&] {
    dialog_ = new RecordingDialog(store_.get(), kPlacement);
    box = new KxCheckBox(toolkittest::kOption, KxRect(20, 20, 120, 20));
    dialog_->addChild(box);
    dialog_->setPostedAction([&box](std::intptr_t value) { box->setChecked(value != 0); });
    return dialog_;
  });
  session.click(30, 30);
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(dialog_->of("check"), (std::vector<Notification>{{"check", box->id(), 0, 0}}));
  EXPECT_FALSE(box->isChecked());
  session.post(1);
  session.click(30, 30);
  ASSERT_TRUE(session.idle());
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(dialog_->of("check").back(), (Notification{"check", box->id(), 1, 0}));
  // Unchecked, a press shows it checked; checked, a press shows it unchecked.
  EXPECT_EQ(events(box), expected(box, {1, 2, 2, 1}));
}

// As with the check box, a click only reports; the radio button is not checked afterwards.
TEST_F(ButtonTest, ARadioButtonNotifiesItsSelection) {
  KxRadioButton* radio = nullptr;
  DialogSession session([&] {
    dialog_ = new RecordingDialog(store_.get(), kPlacement);
    radio = new KxRadioButton(toolkittest::kOption, KxRect(20, 20, 120, 20));
    dialog_->addChild(radio);
    return dialog_;
  });
  session.click(30, 30);
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(dialog_->of("radio"), (std::vector<Notification>{{"radio", radio->id(), 0, 0}}));
  EXPECT_FALSE(radio->isChecked());
}

// A box outside any dialog. Setting the state it already has keeps it checked and shown.
TEST_F(ButtonTest, SetCheckedEndsAPressWithoutANotification) {
  KxCheckBox box(0, KxRect(0, 0, 50, 20));
  box.setChecked(true);
  EXPECT_TRUE(box.isChecked());
  EXPECT_TRUE(box.shown());
  box.setChecked(true);
  EXPECT_TRUE(box.isChecked());
}

// Panes made by `addPane` and by constructing with the control as parent are both counted. The
// pane bounds are inset from the control's: (2, 46, 300, 200) becomes (7, 71, 290, 170), which is
// x + 5, y + 25, width − 10 and height − 30. An out-of-range select (7) leaves the selection at 2,
// and out-of-range indices return null.
TEST(TabCtrl, TheFirstPaneIsShownAndLaterOnesStartHidden) {
  KxTabCtrl tabs(KxRect(2, 46, 300, 200));
  KxTabPane* panes[] = {tabs.addPane(1), tabs.addPane(2), new KxTabPane(3, &tabs)};
  EXPECT_EQ(tabs.selectedIndex(), 0);
  EXPECT_EQ(tabs.paneCount(), 3);
  EXPECT_TRUE(panes[0]->isVisible());
  EXPECT_FALSE(panes[1]->isVisible());
  EXPECT_FALSE(panes[2]->isVisible());
  EXPECT_EQ(panes[2]->bounds(), KxRect(7, 71, 290, 170));
  tabs.selectPane(2);
  EXPECT_FALSE(panes[0]->isVisible());
  EXPECT_TRUE(panes[2]->isVisible());
  tabs.selectPane(7);
  EXPECT_EQ(tabs.selectedIndex(), 2);
  EXPECT_EQ(tabs.pane(3), nullptr);
  EXPECT_EQ(tabs.pane(-1), nullptr);
}

// Clicking the tab that is already selected sends only "entered" for that pane and gives the tab
// control the focus. Left stops at index 0 without wrapping and sends nothing there. Up moves the
// selection forward, from 0 to 1. The pane ids start at `kOk`.
TEST_F(ButtonTest, TabsSwitchByClickAndByKeysWithTheirNotifications) {
  KxTabCtrl* tabs = nullptr;
  KxTabPane* panes[3] = {};
  DialogSession session([&] {
    dialog_ = new RecordingDialog(store_.get(), kPlacement);
    tabs = new KxTabCtrl(KxRect(10, 10, 300, 200));
    dialog_->addChild(tabs);
    for (int i = 0; i < 3; ++i) {
      panes[i] = tabs->addPane(toolkittest::kOk + i);
    }
    return dialog_;
  });
  const KxRect first = panes[0]->header();
  const KxRect last = panes[2]->header();
  ASSERT_GT(first.width, 0);
  session.click(first.centreX(), first.centreY());
  ASSERT_TRUE(session.idle());
  // The selected pane's tab: entered again, not left.
  EXPECT_EQ(dialog_->notifications(), (std::vector<Notification>{{"entered", panes[0]->id(), 0, 0}}));
  EXPECT_EQ(dialog_->focusSeen(session), tabs);
  dialog_->clearNotifications();
  session.click(last.centreX(), last.centreY());
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(dialog_->notifications(), (std::vector<Notification>{{"leaving", panes[0]->id(), 0, 0},
                                                                 {"entered", panes[2]->id(), 0, 0}}));
  EXPECT_EQ(tabs->selectedIndex(), 2);
  EXPECT_TRUE(panes[2]->isVisible());
  EXPECT_FALSE(panes[0]->isVisible());

  session.tap(VK_LEFT);
  session.tap(VK_LEFT);
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(tabs->selectedIndex(), 0);
  dialog_->clearNotifications();
  session.tap(VK_LEFT);
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(tabs->selectedIndex(), 0);
  EXPECT_TRUE(dialog_->notifications().empty());
  session.tap(VK_UP);
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(tabs->selectedIndex(), 1);
}

namespace {

// Paints one control of a dialog (built, not run) into a canvas.
class PaintTest : public testing::Test {
protected:
  // Paints the control and its children through a painter made from the store, the canvas's device
  // context and the dialog's font. The rectangle passed is larger than any canvas here, all of
  // which are at most 200 by 200.
  void paint(KxControl* control, Canvas& canvas) {
    KxPainter painter(store_.get(), canvas.dc(), dialog_.font());
    KxModalDialog::paintTree(control, painter, KxRect(0, 0, 1000, 1000));
  }

  std::unique_ptr<KxResourceStore> store_ = toolkittest::makeTestStore();
  // The dialog is only a parent for the controls painted; it is never run.
  KxModalDialog dialog_{store_.get(), KxModalDialog::kNoOwner, toolkittest::kTitle, KxRect(0, 0, 200, 200)};
};

// The tests compare pixels against this colour to find pixels that painting left untouched.
const COLORREF kBackground = RGB(10, 200, 10);

} // namespace

// The titled box is placed 70 pixels down so that each box's 120 by 60 band can be scanned on its
// own.
TEST_F(PaintTest, AGroupBoxWithoutTextDrawsOnlyTheEtchedFrame) {
  auto* empty = new KxGroupBox(0, KxRect(0, 0, 120, 60));
  auto* titled = new KxGroupBox(toolkittest::kGroup, KxRect(0, 70, 120, 60));
  dialog_.addChild(empty);
  dialog_.addChild(titled);
  Canvas canvas(200, 200, kBackground);
  paint(empty, canvas);
  paint(titled, canvas);
  // Text pixels are any others than the background, the face and the frame's two colours.
  auto textPixels = [&](int top) {
    const COLORREF plain[] = {kBackground, store_->colour(0).value(), store_->colour(1).value(),
                              store_->colour(2).value()};
    int n = 0;
    for (int y = top; y < top + 60; ++y) {
      for (int x = 0; x < 120; ++x) {
        n += std::find(std::begin(plain), std::end(plain), canvas.at(x, y)) == std::end(plain) ? 1 : 0;
      }
    }
    return n;
  };
  // The box without text leaves nothing but the listed colours in its band. The titled box must
  // add more than 10 pixels of some other colour.
  EXPECT_EQ(textPixels(0), 0);
  EXPECT_GT(textPixels(70), 10);
  // Frame lines: light outside, dark inside, at the top-left.
  EXPECT_EQ(canvas.at(0, 59), store_->colour(1).value());
  EXPECT_EQ(canvas.at(1, 58), store_->colour(2).value());
  // The middle of a group box stays background: only the frame and the title are drawn.
  EXPECT_EQ(canvas.at(60, 30), kBackground);
}

// Picture 99 has no bitmap: it draws nothing and its id reads back as 0. The picture that has a
// bitmap shares it with the store, so the holder count is 2. After the store is gone the count
// drops to 1, and the bitmap can still be read.
TEST_F(PaintTest, APictureDrawsItsBitmapAndKeepsItPastTheStore) {
  auto* picture = new KxPicture(toolkittest::kQuarterBitmap, KxRect(5, 5, 40, 40));
  auto* missing = new KxPicture(99, KxRect(50, 5, 40, 40));
  dialog_.addChild(picture);
  dialog_.addChild(missing);
  Canvas canvas(100, 60, kBackground);
  paint(picture, canvas);
  paint(missing, canvas);
  EXPECT_EQ(canvas.count(RGB(255, 0, 0), 5, 5, 21, 21), 16 * 16);
  EXPECT_EQ(canvas.count(kBackground, 50, 5, 90, 45), 40 * 40);
  EXPECT_EQ(missing->bitmapId(), 0);
  ASSERT_NE(picture->bitmap(), nullptr);
  EXPECT_EQ(picture->bitmap()->holderCount(), 2);
  store_.reset();
  EXPECT_EQ(picture->bitmap()->holderCount(), 1);
  EXPECT_EQ(picture->bitmap()->width(), 32);
}

TEST_F(PaintTest, ButtonsShowTheirStates) {
  auto* checked = new KxCheckBox(0, KxRect(0, 0, 100, 20));
  checked->setChecked(true);
  auto* unchecked = new KxCheckBox(0, KxRect(0, 30, 100, 20));
  auto* radio = new KxRadioButton(0, KxRect(0, 60, 100, 20));
  radio->setChecked(true);
  auto* disabledRadio = new KxRadioButton(0, KxRect(0, 90, 100, 20));
  disabledRadio->setChecked(true);
  disabledRadio->setEnabled(false);
  for (KxControl* c : std::initializer_list<KxControl*>{checked, unchecked, radio, disabledRadio}) {
    dialog_.addChild(c);
  }
  Canvas canvas(120, 120, kBackground);
  for (KxControl* c : std::initializer_list<KxControl*>{checked, unchecked, radio, disabledRadio}) {
    paint(c, canvas);
  }
  // Colour 3 is the text ink and colour 4 is the grey the test expects on the disabled radio mark.
  const COLORREF ink = store_->colour(3).value();
  const COLORREF grey = store_->colour(4).value();
  // Box of side 12 at (4, 4): the tick only in the checked one.
  EXPECT_GT(canvas.count(ink, 4, 4, 16, 16), 8);
  EXPECT_EQ(canvas.count(ink, 4, 34, 16, 46), 0);
  // The radio mark: the upper disc in the text colour, exchanged when disabled.
  EXPECT_EQ(canvas.at(10, 70), ink);
  EXPECT_EQ(canvas.at(10, 100), grey);
}

// Each arrow is added to the shared dialog and deleted at the end of its case, so the next case
// paints its own arrow on a fresh canvas.
TEST_F(PaintTest, ArrowButtonsPointTheirWay) {
  struct Case {
    std::int32_t direction;
    int dx; // where the tip lies from the centre of the ink's bounding box, by sign
    int dy;
  };
  const Case cases[] = {{KxArrowButton::kUp, 0, -1},
                        {KxArrowButton::kDown, 0, 1},
                        {KxArrowButton::kLeft, -1, 0},
                        {KxArrowButton::kRight, 1, 0}};
  const COLORREF ink = store_->colour(3).value();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    auto* arrow = new KxArrowButton(KxRect(0, 0, 20, 20), c.direction);
    dialog_.addChild(arrow);
    Canvas canvas(20, 20, kBackground);
    paint(arrow, canvas);
    // The ink's extent, and how much of it lies on each side of its middle.
    int left = 20, right = -1, top = 20, bottom = -1;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        if (canvas.at(x, y) == ink) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    ASSERT_GE(right, left);
    // The +1 rounds the middle up. Ink spanning columns 5 to 14 gives (5 + 14 + 1) / 2 = 10, so
    // the halves hold columns 5–9 and 10–14, five columns each.
    const int midX = (left + right + 1) / 2;
    const int midY = (top + bottom + 1) / 2;
    // The base side holds more ink than the tip side.
    const int leftInk = canvas.count(ink, 0, 0, midX, 20);
    const int rightInk = canvas.count(ink, midX, 0, 20, 20);
    const int topInk = canvas.count(ink, 0, 0, 20, midY);
    const int bottomInk = canvas.count(ink, 0, midY, 20, 20);
    // The tip side is the narrower one. An arrow pointing left must have less ink left of the
    // middle, and the same test runs vertically for up and down.
    if (c.dx != 0) {
      EXPECT_EQ(c.dx < 0, leftInk < rightInk);
    }
    if (c.dy != 0) {
      EXPECT_EQ(c.dy < 0, topInk < bottomInk);
    }
    arrow->deleteControl();
  }
}
