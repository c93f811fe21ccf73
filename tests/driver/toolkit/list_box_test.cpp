// The drop-down list box through the window system: its pop-up list opened, chosen from,
// scrolled and closed, and its keys.
#include <driver/toolkit/arrow_button.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/list_item.h>
#include <driver/toolkit/popup_list.h>
#include <driver/toolkit/scroll_bar.h>

#include "dialog_session.h"
#include "toolkit_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tests/support/message_pump.h>
#include <thread>
#include <vector>

using toolkittest::DialogSession;
using toolkittest::Notification;
using toolkittest::RecordingDialog;

namespace {

// The dialog's placement; kBox and every point the tests click are in its client coordinates.
const KxRect kPlacement(100, 100, 320, 260);
// x 20, y 20, 120 wide and 20 high, so right() is 140 and bottom() is 40. The arrow square spans x
// 121 to 138, and openPopup clicks at (130, 30) inside it.
const KxRect kBox(20, 20, 120, 20);

class ListBoxTest : public testing::Test {
protected:
  // A list box at kBox with n items "Item 0", ..., item `selected` chosen (-1: none).
  std::unique_ptr<DialogSession> start(int n, int selected) {
    // The lambda runs on the dialog's thread and stores dialog_ and list_ there. The session's
    // constructor returns only after the dialog is built, so the test's thread can read them
    // afterwards while that thread is idle.
    return std::make_unique<DialogSession>([=, this] {
      dialog_ = new RecordingDialog(store_.get(), kPlacement);
      list_ = new KxListBox(kBox);
      for (int i = 0; i < n; ++i) {
        list_->addItem(("Item " + std::to_string(i)).c_str());
      }
      // select(-1) leaves no item chosen; the tests that start with -1 rely on this.
      list_->select(selected);
      dialog_->addChild(list_);
      // Any posted value deletes the list box; the deletion test triggers it with post(1).
      dialog_->setPostedAction([this](std::intptr_t) { list_->deleteControl(); });
      return dialog_;
    });
  }

  void openPopup(DialogSession& session) {
    // The arrow button's square at the right end of the box.
    session.click(kBox.right() - kBox.height / 2, kBox.centreY());
    // idle must succeed before isOpen is read, because the popup's state changes on the dialog's
    // thread.
    ASSERT_TRUE(session.idle());
    ASSERT_TRUE(list_->popupList()->isOpen());
  }

  // The client point in the middle of row `row` of the open list.
  KxPoint rowPoint(int row) const {
    // Rows start two pixels below the popup's top and are offset by topIndex. For example, with
    // the popup at y 40, a line height of 16 and topIndex 0, row 2 is at 40 + 2 + 32 + 8 = 82. x
    // is a third of the way in, left of any scroll bar.
    const KxPopupList* popup = list_->popupList();
    const KxRect& b = popup->bounds();
    return KxPoint(b.x + b.width / 3,
                   b.y + 2 + (row - popup->topIndex()) * popup->lineHeight() + popup->lineHeight() / 2);
  }

  std::unique_ptr<KxResourceStore> store_ = toolkittest::makeTestStore();
  RecordingDialog* dialog_ = nullptr;
  KxListBox* list_ = nullptr;
};

} // namespace

TEST_F(ListBoxTest, AFewItemsOpenAListShrunkToTheirRowsWithoutAScrollBar) {
  auto session = start(3, 1);
  openPopup(*session);
  const KxPopupList* popup = list_->popupList();
  const std::int32_t lineHeight = popup->lineHeight();
  ASSERT_GT(lineHeight, 0);
  // The popup starts at the box's bottom (y 40), is inset 2 pixels on each side (x 22, width 116),
  // and is three rows high plus 4 pixels of border.
  EXPECT_EQ(popup->bounds(), KxRect(kBox.x + 2, kBox.bottom(), kBox.width - 4, 3 * lineHeight + 4));
  EXPECT_EQ(popup->scrollBar(), nullptr);
  EXPECT_EQ(popup->hotIndex(), 1);
  EXPECT_EQ(dialog_->focusSeen(*session), popup);
  EXPECT_EQ(dialog_->capturedControl(), popup);
  KxArrowButton* arrow = list_->arrowButton();
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(arrow->isChecked());
  EXPECT_EQ(arrow->direction(), KxArrowButton::kUp);
}

TEST_F(ListBoxTest, ManyItemsOpenWithAScrollBarAndTheChosenItemInView) {
  auto session = start(30, 20);
  openPopup(*session);
  const KxPopupList* popup = list_->popupList();
  const KxScrollBar* bar = popup->scrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->bounds().width, 16);
  EXPECT_EQ(bar->bounds().right(), popup->bounds().right());
  // The number of whole rows inside the 4 pixels of border. Item 20 must lie in topIndex to
  // topIndex + visible - 1, and the bar's position and page mirror that range.
  const std::int32_t visible = (popup->bounds().height - 4) / popup->lineHeight();
  EXPECT_LE(popup->topIndex(), 20);
  EXPECT_GT(popup->topIndex() + visible, 20);
  EXPECT_EQ(bar->position(), popup->topIndex());
  EXPECT_EQ(bar->page(), visible);
}

TEST_F(ListBoxTest, ClickingOutsideOrEscapeClosesWithoutChangingTheSelection) {
  auto session = start(5, 2);
  for (int way = 0; way < 2; ++way) {
    openPopup(*session);
    if (way == 0) {
      // (300, 240) lies right of both the popup (x 22 to 138) and the box, so it counts as a click
      // outside.
      session->click(300, 240);
    } else {
      session->tap(VK_ESCAPE);
    }
    ASSERT_TRUE(session->idle());
    EXPECT_FALSE(list_->popupList()->isOpen());
    EXPECT_EQ(list_->selectedIndex(), 2);
    EXPECT_TRUE(dialog_->of("list").empty());
    EXPECT_EQ(dialog_->focusSeen(*session), list_);
    EXPECT_EQ(dialog_->capturedControl(), nullptr);
    EXPECT_FALSE(list_->arrowButton()->isChecked());
    EXPECT_EQ(list_->arrowButton()->direction(), KxArrowButton::kDown);
  }
}

TEST_F(ListBoxTest, ChoosingARowSelectsItAndTheSelectedOneChangesNothing) {
  auto session = start(5, 2);
  openPopup(*session);
  // Row 2 is already chosen, so choosing it again closes the list without a "list" notification;
  // only row 4 reports its new index.
  KxPoint row = rowPoint(2);
  session->click(row.x, row.y);
  ASSERT_TRUE(session->idle());
  EXPECT_FALSE(list_->popupList()->isOpen());
  EXPECT_TRUE(dialog_->of("list").empty());

  openPopup(*session);
  row = rowPoint(4);
  session->click(row.x, row.y);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(list_->selectedIndex(), 4);
  EXPECT_EQ(dialog_->of("list"), (std::vector<Notification>{{"list", list_->id(), 4, 0}}));
  EXPECT_STREQ(list_->itemText(4).text(), "Item 4");
}

TEST_F(ListBoxTest, TheRowUnderTheReleaseIsChosenAfterTheHotRowFollowedThePointer) {
  // The hot row follows the pointer while the button is down, so a press on one row and a
  // release on another chooses the row of the release.
  auto session = start(5, -1);
  openPopup(*session);
  const KxPoint first = rowPoint(0);
  const KxPoint third = rowPoint(2);
  session->press(first.x, first.y);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(list_->popupList()->hotIndex(), 0);
  session->moveTo(third.x, third.y);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(list_->popupList()->hotIndex(), 2);
  session->release(third.x, third.y);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(list_->selectedIndex(), 2);
}

TEST_F(ListBoxTest, ArrowKeysMoveTheSelectionOfTheFocusedBox) {
  auto session = start(3, -1);
  session->click(kBox.x + 10, kBox.centreY());
  ASSERT_TRUE(session->idle());
  ASSERT_EQ(dialog_->focusSeen(*session), list_);
  // With nothing chosen, Up stays at -1 and reports nothing. Down then takes 0, each Right moves
  // one on and Left moves one back, with one notification per change.
  session->tap(VK_UP);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(list_->selectedIndex(), -1);
  session->tap(VK_DOWN);
  session->tap(VK_RIGHT);
  session->tap(VK_RIGHT);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(list_->selectedIndex(), 2);
  session->tap(VK_LEFT);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(list_->selectedIndex(), 1);
  const std::vector<Notification> expected{{"list", list_->id(), 0, 0},
                                           {"list", list_->id(), 1, 0},
                                           {"list", list_->id(), 2, 0},
                                           {"list", list_->id(), 1, 0}};
  EXPECT_EQ(dialog_->of("list"), expected);
}

TEST_F(ListBoxTest, AHeldScrollArrowRepeatsAndTheListClosesWithEscape) {
  auto session = start(40, 0);
  openPopup(*session);
  const KxScrollBar* bar = list_->popupList()->scrollBar();
  ASSERT_NE(bar, nullptr);
  const KxRect down = bar->upperArrow()->bounds();
  session->press(down.centreX(), down.centreY());
  ASSERT_TRUE(session->idle());
  // Keeps pumping the dialog's thread while the held arrow repeats, until topIndex reaches 4 or
  // waitUntil gives up.
  ASSERT_TRUE(kxtest::waitUntil([&] {
    session->idle();
    return list_->popupList()->topIndex() >= 4;
  }));
  session->release(down.centreX(), down.centreY());
  ASSERT_TRUE(session->idle());
  EXPECT_FALSE(bar->isRepeating());
  EXPECT_EQ(list_->popupList()->topIndex(), bar->position());
  session->tap(VK_ESCAPE);
  ASSERT_TRUE(session->idle());
  EXPECT_FALSE(list_->popupList()->isOpen());
  EXPECT_EQ(list_->selectedIndex(), 0);
}

TEST_F(ListBoxTest, DeletingTheBoxWhileItsListIsOpenLeavesNothingBehind) {
  auto session = start(3, 0);
  openPopup(*session);
  // Runs the posted action, which deletes the box while its popup is open and holds the capture
  // and the focus.
  session->post(1);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(dialog_->childCount(), 0);
  EXPECT_EQ(dialog_->capturedControl(), nullptr);
  EXPECT_EQ(dialog_->focusSeen(*session), nullptr);
  // Input after the deletion must reach no deleted control; idle succeeding shows the dialog's
  // thread kept running.
  session->click(50, 50);
  session->tap(VK_ESCAPE);
  ASSERT_TRUE(session->idle());
}

// By code only: there is no session or window, so every call runs on the test's thread.
TEST(ListBox, ItemsAndSelectionByCode) {
  KxListBox list(kBox);
  EXPECT_EQ(list.addItem("a"), 0);
  EXPECT_EQ(list.addItem("b"), 1);
  list.setItemValue(1, 48000);
  // Index 5 is past the two items, so setting its value changes nothing and reading it gives 0.
  // Likewise, itemText(-1) gives an empty text.
  list.setItemValue(5, 1);
  EXPECT_EQ(list.itemValue(1), 48000);
  EXPECT_EQ(list.itemValue(5), 0);
  EXPECT_TRUE(list.itemText(-1).isEmpty());
  list.selectByValue(48000);
  EXPECT_EQ(list.selectedIndex(), 1);
  EXPECT_TRUE(list.popupList()->item(1)->marked);
  list.select(0);
  EXPECT_FALSE(list.popupList()->item(1)->marked);
  // No item has the value 7, so the selection stays at 0.
  list.selectByValue(7);
  EXPECT_EQ(list.selectedIndex(), 0);
  // clearItems drops the items and the selection but keeps the arrow button as a child.
  list.clearItems();
  EXPECT_EQ(list.itemCount(), 0);
  EXPECT_EQ(list.selectedIndex(), -1);
  EXPECT_EQ(list.childCount(), 1); // the arrow button
  // The arrow square is inset one pixel: x 140 - 20 + 1 = 121, y 21, 18 by 18.
  EXPECT_EQ(list.arrowButton()->bounds(), KxRect(kBox.right() - kBox.height + 1, kBox.y + 1, 18, 18));
}
