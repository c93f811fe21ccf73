// The modal dialog through the window system: its loop and results, keys and the focus
// order, capture and activation, focus marks and cursors.
#include <driver/toolkit/button.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/static_text.h>

#include "dialog_session.h"
#include "toolkit_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using toolkittest::DialogSession;
using toolkittest::Notification;
using toolkittest::RecordingDialog;

namespace {

// The outer window at (100, 100) with a client area of 300 by 200, as the caption test checks.
const KxRect kPlacement(100, 100, 300, 200);

// A button that notes the characters offered to it and its own deletion.
class CharProbe : public KxButton {
public:
  // deleted, when given, is set from the destructor, which can run on the dialog's thread while
  // the test reads it, hence the atomic.
  CharProbe(RecordingDialog* recorder, const KxRect& rect, std::atomic<bool>* deleted = nullptr)
      : KxButton(0, rect, false, false), recorder_(recorder), deleted_(deleted) {}
  ~CharProbe() override {
    if (deleted_ != nullptr) {
      *deleted_ = true;
    }
  }
  // Notes the character with ctrl as 1 or 0, then lets the button decide whether it takes it. The
  // Ctrl+Tab test relies on the button not taking Tab.
  bool onChar(std::int32_t ch, bool shift, bool ctrl, bool alt) override {
    recorder_->note("char", this, ch, ctrl ? 1 : 0);
    return KxButton::onChar(ch, shift, ctrl, alt);
  }

private:
  RecordingDialog* recorder_;
  std::atomic<bool>* deleted_;
};

// A slider that notes whether it still held the capture when its gesture was cancelled.
class CancelProbe : public KxSlider {
public:
  CancelProbe(RecordingDialog* recorder, const KxRect& rect)
      : KxSlider(rect, 0, 100, false, 10), recorder_(recorder) {}
  // Checked before KxSlider::cancelInteraction runs, so a note of 1 means the capture had not yet
  // been released when the cancel began.
  void cancelInteraction() override {
    recorder_->note("cancel", this, capturedControl() == this ? 1 : 0, 0);
    KxSlider::cancelInteraction();
  }

private:
  RecordingDialog* recorder_;
};

// Sessions are locals of each test body, so they end before this member store they were built
// with.
class ModalDialogTest : public testing::Test {
protected:
  std::unique_ptr<KxResourceStore> store_ = toolkittest::makeTestStore();
};

} // namespace

TEST_F(ModalDialogTest, TheCloseCommandEndsTheLoopWithMinusOne) {
  DialogSession session([this] { return new RecordingDialog(store_.get(), kPlacement); });
  ASSERT_FALSE(session.hasEnded());
  EXPECT_TRUE(IsWindowVisible(session.window()));
  // close posts WM_CLOSE. result joins the dialog's thread, so it answers only after runModal has
  // returned.
  session.close();
  EXPECT_EQ(session.result(), -1);
}

TEST_F(ModalDialogTest, AQuitMessageHandedToTheWindowEndsTheLoopWithMinusOne) {
  DialogSession session([this] { return new RecordingDialog(store_.get(), kPlacement); });
  // The loop never dispatches a quit message it retrieves; one sent to the window is handled.
  SendMessageA(session.window(), WM_QUIT, 0, 0);
  EXPECT_EQ(session.result(), -1);
}

TEST_F(ModalDialogTest, AltF4EndsTheLoopWithMinusOne) {
  DialogSession session([this] { return new RecordingDialog(store_.get(), kPlacement); });
  // idle's answer is ignored because the loop may end while it waits; result then joins the
  // thread.
  session.chord(VK_MENU, VK_F4);
  session.idle();
  EXPECT_EQ(session.result(), -1);
}

TEST_F(ModalDialogTest, ItsWindowHasTheCaptionAndTheClientSizeOfThePlacement) {
  KxModalDialog* dialog = nullptr;
  DialogSession session([&] { return dialog = new RecordingDialog(store_.get(), kPlacement); });
  char title[64] = {};
  GetWindowTextA(session.window(), title, sizeof title);
  EXPECT_STREQ(title, "Toolkit test");
  RECT client{};
  GetClientRect(session.window(), &client);
  // The client area takes the placement's width and height, while the dialog's own bounds start at
  // 0, 0.
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_EQ(dialog->bounds(), KxRect(0, 0, 300, 200));
  RECT outer{};
  GetWindowRect(session.window(), &outer);
  // The placement's x and y position the outer window, not the client area.
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 100);
  EXPECT_EQ(dialog->placement(), kPlacement);
}

TEST_F(ModalDialogTest, EnterAndEscapeReachTheDefaultAndCancelButtonsFromAnywhere) {
  struct Case {
    BYTE key;
    bool defaultButton;
  };
  // Each case builds a fresh dialog whose focus starts on the slider, so the key does not go to a
  // focused button.
  for (const Case c : {Case{VK_RETURN, true}, Case{VK_ESCAPE, false}}) {
    KxButton* ok = nullptr;
    KxButton* cancel = nullptr;
    KxSlider* slider = nullptr;
    RecordingDialog* dialog = nullptr;
    DialogSession session([&] {
      dialog = new RecordingDialog(store_.get(), kPlacement);
      slider = new KxSlider(KxRect(10, 10, 28, 85), 0, 10, false, 1);
      dialog->addChild(slider);
      // Enter ends with ok's id and Escape with cancel's, so the third flag marks the default
      // button and the fourth the cancel button.
      ok = new KxButton(toolkittest::kOk, KxRect(120, 170, 70, 20), true, false);
      cancel = new KxButton(toolkittest::kCancel, KxRect(200, 170, 70, 20), false, true);
      dialog->addChild(ok);
      dialog->addChild(cancel);
      return dialog;
    });
    ASSERT_EQ(dialog->focusSeen(session), slider);
    // The buttons go with the dialog when the loop ends.
    const std::int32_t expected = c.defaultButton ? ok->id() : cancel->id();
    session.tap(c.key);
    session.idle();
    EXPECT_EQ(session.result(), expected);
  }
}

TEST_F(ModalDialogTest, APlainButtonRaisesItsEventsAndTheDefaultButtonEndsWithItsId) {
  KxButton* plain = nullptr;
  KxButton* ok = nullptr;
  RecordingDialog* dialog = nullptr;
  DialogSession session([&] {
    dialog = new RecordingDialog(store_.get(), kPlacement);
    plain = new KxButton(toolkittest::kApply, KxRect(20, 170, 70, 20), false, false);
    ok = new KxButton(toolkittest::kOk, KxRect(200, 170, 70, 20), true, true);
    dialog->addChild(plain);
    dialog->addChild(ok);
    return dialog;
  });
  // (50, 180) falls inside plain (x 20 to 89, y 170 to 189). The click raises three events, moves
  // the focus there and does not end the loop.
  session.click(50, 180);
  ASSERT_TRUE(session.idle());
  EXPECT_FALSE(session.hasEnded());
  const std::vector<Notification> expected{
      {"event1", plain->id(), 0, 0}, {"event2", plain->id(), 0, 0}, {"event3", plain->id(), 0, 0}};
  EXPECT_EQ(dialog->notifications(), expected);
  EXPECT_EQ(dialog->focusSeen(session), plain);
  const std::int32_t okId = ok->id();
  // (230, 180) falls inside ok, which ends the loop with its id. okId is read first because ok is
  // deleted along with the dialog.
  session.click(230, 180);
  session.idle();
  EXPECT_EQ(session.result(), okId);
}

TEST_F(ModalDialogTest, TabFollowsTheTabOrderPastIneligibleControlsAndWraps) {
  KxButton* first = nullptr;
  KxSlider* slider = nullptr;
  KxButton* inGroup = nullptr;
  RecordingDialog* dialog = nullptr;
  DialogSession session([&] {
    dialog = new RecordingDialog(store_.get(), kPlacement);
    first = new KxButton(0, KxRect(10, 10, 60, 20), false, false);
    auto* disabled = new KxButton(0, KxRect(10, 40, 60, 20), false, false);
    disabled->setEnabled(false);
    auto* hidden = new KxButton(0, KxRect(10, 70, 60, 20), false, false);
    hidden->setVisible(false);
    slider = new KxSlider(KxRect(100, 10, 28, 85), 0, 10, false, 1);
    auto* group = new KxGroupBox(toolkittest::kGroup, KxRect(150, 10, 120, 80));
    inGroup = new KxButton(0, KxRect(160, 30, 60, 20), false, false);
    group->addChild(inGroup);
    dialog->addChild(first);
    dialog->addChild(disabled);
    dialog->addChild(hidden);
    dialog->addChild(slider);
    dialog->addChild(new KxStaticText(toolkittest::kOption, KxRect(10, 120, 100, 14)));
    dialog->addChild(group);
    return dialog;
  });
  EXPECT_EQ(dialog->focusSeen(session), first);
  // Disabled, hidden and static text are skipped and the group box is passed into to reach
  // inGroup, so forward Tab goes to slider, then inGroup, then wraps to first.
  const KxControl* forward[] = {slider, inGroup, first, slider};
  for (const KxControl* expected : forward) {
    session.tap(VK_TAB);
    ASSERT_TRUE(session.idle());
    EXPECT_EQ(dialog->focusSeen(session), expected);
  }
  // From slider, backward Tab goes to first, wraps to inGroup, then comes back to slider.
  const KxControl* backward[] = {first, inGroup, slider};
  for (const KxControl* expected : backward) {
    session.chord(VK_SHIFT, VK_TAB);
    ASSERT_TRUE(session.idle());
    EXPECT_EQ(dialog->focusSeen(session), expected);
  }
}

TEST_F(ModalDialogTest, ForwardTabStopsAtTheFirstMissingIndexAndStartsAgainFromZero) {
  KxButton* a = nullptr;
  KxButton* b = nullptr;
  KxButton* c = nullptr;
  RecordingDialog* dialog = nullptr;
  DialogSession session([&] {
    dialog = new RecordingDialog(store_.get(), kPlacement);
    a = new KxButton(0, KxRect(10, 10, 60, 20), false, false);
    b = new KxButton(0, KxRect(10, 40, 60, 20), false, false);
    c = new KxButton(0, KxRect(10, 70, 60, 20), false, false);
    dialog->addChild(a);
    dialog->addChild(b);
    dialog->addChild(c);
    // Taking b out leaves tab indexes 0 and 2.
    dialog->setPostedAction([dialog, &b](std::intptr_t) {
      dialog->removeFromTree(b);
      b->deleteControl();
    });
    return dialog;
  });
  // post runs the action on the dialog's thread, removing and deleting b.
  session.post(1);
  ASSERT_TRUE(session.idle());
  ASSERT_EQ(a->tabIndex(), 0);
  ASSERT_EQ(c->tabIndex(), 2);
  EXPECT_EQ(dialog->focusSeen(session), a);
  // Forward from a tries index 1, finds it missing and starts again from 0, landing on a.
  session.tap(VK_TAB);
  session.idle();
  EXPECT_EQ(dialog->focusSeen(session), a);
  // Backwards every index is tried.
  session.chord(VK_SHIFT, VK_TAB);
  session.idle();
  EXPECT_EQ(dialog->focusSeen(session), c);
}

TEST_F(ModalDialogTest, WithoutAnEligibleControlThereIsNoFocusAndTabDoesNothing) {
  RecordingDialog* dialog = nullptr;
  DialogSession session([&] {
    dialog = new RecordingDialog(store_.get(), kPlacement);
    auto* disabled = new KxButton(0, KxRect(10, 40, 60, 20), false, false);
    disabled->setEnabled(false);
    dialog->addChild(disabled);
    dialog->addChild(new KxStaticText(toolkittest::kOption, KxRect(10, 120, 100, 14)));
    return dialog;
  });
  // Neither the disabled button nor the static text can take the focus.
  EXPECT_EQ(dialog->focusSeen(session), nullptr);
  session.tap(VK_TAB);
  session.idle();
  EXPECT_EQ(dialog->focusSeen(session), nullptr);
}

TEST_F(ModalDialogTest, TabWithCtrlHeldIsAnOrdinaryCharacter) {
  CharProbe* probe = nullptr;
  RecordingDialog* dialog = nullptr;
  DialogSession session([&] {
    dialog = new RecordingDialog(store_.get(), kPlacement);
    probe = new CharProbe(dialog, KxRect(10, 10, 60, 20));
    dialog->addChild(probe);
    dialog->addChild(new KxButton(0, KxRect(10, 40, 60, 20), false, false));
    return dialog;
  });
  ASSERT_EQ(dialog->focusSeen(session), probe);
  // Ctrl is held through the window system while a Tab character is posted straight to the window;
  // lParam 1 is a repeat count of one.
  session.keyDown(VK_CONTROL);
  session.idle();
  PostMessageA(session.window(), WM_CHAR, '\t', 1);
  session.idle();
  session.keyUp(VK_CONTROL);
  session.idle();
  EXPECT_EQ(dialog->focusSeen(session), probe);
  // Offered to the focused control, and as it did not take it, to the whole tree.
  const Notification tab{"char", probe->id(), '\t', 1};
  EXPECT_EQ(dialog->of("char"), (std::vector<Notification>{tab, tab}));
}

TEST_F(ModalDialogTest, TheFocusedButtonShowsTheFocusRectangleInPaletteNine) {
  KxButton* first = nullptr;
  RecordingDialog* dialog = nullptr;
  DialogSession session([&] {
    dialog = new RecordingDialog(store_.get(), kPlacement);
    first = new KxButton(toolkittest::kOk, KxRect(20, 20, 80, 24), false, false);
    dialog->addChild(first);
    dialog->addChild(new KxButton(toolkittest::kCancel, KxRect(20, 60, 80, 24), false, false));
    return dialog;
  });
  ASSERT_EQ(dialog->focusSeen(session), first);
  const COLORREF focusColour = store_->colour(9).value();
  // The inner rectangle, two pixels in.
  EXPECT_EQ(session.pixel(22, 22), focusColour);
  // The bottom-right corner of the inner rectangle is at 20 + 80 - 1 - 2 = 97 and 20 + 24 - 1 - 2
  // = 41. (22, 62) is the same top-left spot on the unfocused second button.
  EXPECT_EQ(session.pixel(97, 41), focusColour);
  EXPECT_NE(session.pixel(22, 62), focusColour);
  // Tab moves the focus to the second button, and the focus rectangle moves with it.
  session.tap(VK_TAB);
  session.idle();
  EXPECT_NE(session.pixel(22, 22), focusColour);
  EXPECT_EQ(session.pixel(22, 62), focusColour);
}

TEST_F(ModalDialogTest, DeactivationCancelsTheInteractionBeforeTheCaptureIsReleased) {
  CancelProbe* slider = nullptr;
  RecordingDialog* dialog = nullptr;
  DialogSession session([&] {
    dialog = new RecordingDialog(store_.get(), kPlacement);
    slider = new CancelProbe(dialog, KxRect(20, 20, 28, 120));
    dialog->addChild(slider);
    return dialog;
  });
  const KxRect thumb = slider->thumb();
  ASSERT_GT(thumb.height, 0);
  // Pressing the thumb gives the slider the capture.
  session.press(thumb.centreX(), thumb.centreY());
  ASSERT_TRUE(session.idle());
  ASSERT_EQ(dialog->capturedControl(), slider);
  // Activation moves to a window of the test's thread, which deactivates the dialog.
  session.activateOtherWindow();
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(dialog->capturedControl(), nullptr);
  EXPECT_FALSE(dialog->activeSeen(session));
  const auto cancels = dialog->of("cancel");
  ASSERT_FALSE(cancels.empty());
  EXPECT_EQ(cancels.front().a, 1); // the slider still held the capture
  session.release(thumb.centreX(), thumb.centreY());
  session.idle();
  // The release arrives after the gesture was cancelled, so the slider reports no change.
  EXPECT_TRUE(dialog->of("slider").empty());
}

TEST_F(ModalDialogTest, AControlTakenOutWhileHoldingTheCaptureIsDeletedWhenItReleasesIt) {
  std::atomic<bool> deleted{false};
  CharProbe* button = nullptr;
  RecordingDialog* dialog = nullptr;
  DialogSession session([&] {
    dialog = new RecordingDialog(store_.get(), kPlacement);
    auto* group = new KxGroupBox(toolkittest::kGroup, KxRect(10, 10, 200, 100));
    button = new CharProbe(dialog, KxRect(20, 30, 80, 24), &deleted);
    group->addChild(button);
    dialog->addChild(group);
    // This only takes the button out of the tree; the deleted flag then shows whether deletion
    // waits for the capture's release.
    dialog->setPostedAction([group, &button](std::intptr_t) { group->removeFromTree(button); });
    return dialog;
  });
  // (40, 40) lies inside the button at (20, 30), 80 by 24.
  session.press(40, 40);
  ASSERT_TRUE(session.idle());
  ASSERT_EQ(dialog->capturedControl(), button);
  session.post(1);
  ASSERT_TRUE(session.idle());
  // The button is still alive because it holds the capture.
  EXPECT_FALSE(deleted);
  session.release(40, 40);
  ASSERT_TRUE(session.idle());
  EXPECT_TRUE(deleted);
  EXPECT_EQ(dialog->capturedControl(), nullptr);
}

TEST_F(ModalDialogTest, DeletingTheFocusedControlThatHoldsTheCaptureLeavesNeitherBehind) {
  std::atomic<bool> deleted{false};
  CharProbe* button = nullptr;
  RecordingDialog* dialog = nullptr;
  DialogSession session([&] {
    dialog = new RecordingDialog(store_.get(), kPlacement);
    button = new CharProbe(dialog, KxRect(20, 30, 80, 24), &deleted);
    dialog->addChild(button);
    dialog->addChild(new KxButton(0, KxRect(20, 80, 80, 24), false, false));
    // button is taken by reference; the action runs later on the dialog's thread and reads the
    // pointer the builder stored.
    dialog->setPostedAction([&button](std::intptr_t) { button->deleteControl(); });
    return dialog;
  });
  // The press both captures and focuses the button.
  session.press(40, 40);
  ASSERT_TRUE(session.idle());
  ASSERT_EQ(dialog->capturedControl(), button);
  ASSERT_EQ(dialog->focusSeen(session), button);
  session.post(1);
  ASSERT_TRUE(session.idle());
  EXPECT_TRUE(deleted);
  EXPECT_EQ(dialog->capturedControl(), nullptr);
  EXPECT_EQ(dialog->focusSeen(session), nullptr);
  // Input after it reaches nothing that was deleted. Tab index 0 is gone, so forward Tab
  // finds nothing; backward Tab tries every index.
  session.release(40, 40);
  session.tap(VK_SPACE);
  session.tap(VK_TAB);
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(dialog->focusSeen(session), nullptr);
  session.chord(VK_SHIFT, VK_TAB);
  ASSERT_TRUE(session.idle());
  EXPECT_NE(dialog->focusSeen(session), nullptr);
}

TEST_F(ModalDialogTest, PostedValuesReachTheDialog) {
  RecordingDialog* dialog = nullptr;
  DialogSession session([&] { return dialog = new RecordingDialog(store_.get(), kPlacement); });
  // A negative value passes through the intptr_t lParam unchanged.
  session.post(-42);
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(dialog->of("posted"), (std::vector<Notification>{{"posted", dialog->id(), -42, 0}}));
}

TEST_F(ModalDialogTest, CursorKindsMapToTheStandardCursorsAndOthersAreIgnored) {
  KxModalDialog dialog(store_.get(), KxModalDialog::kNoOwner, toolkittest::kTitle, kPlacement);
  // Kinds 0 to 10 are all accepted. This dialog runs no loop, so its calls run on the test's
  // thread.
  for (std::int32_t kind = 0; kind <= 10; ++kind) {
    dialog.setCursorKind(kind);
    EXPECT_EQ(dialog.cursorKind(), kind);
  }
  // 11 and -1 are out of range and ignored, leaving 10.
  dialog.setCursorKind(11);
  dialog.setCursorKind(-1);
  EXPECT_EQ(dialog.cursorKind(), 10);
  dialog.setCursorKind(6);
  // Setting a kind also sets the thread's cursor: 6 gives the horizontal resize cursor and 2 the
  // wait cursor.
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZEWE));
  dialog.setCursorKind(2);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
}

TEST_F(ModalDialogTest, WithoutAStoreThereIsNoWindowAndTheLoopEndsAtOnce) {
  // With no store, no window is created and runModal returns 0 at once. The bounds keep the
  // placement instead of the 0, 0 origin a window gives.
  KxModalDialog dialog(nullptr, KxModalDialog::kNoOwner, 0, kPlacement);
  EXPECT_EQ(dialog.window(), nullptr);
  EXPECT_EQ(dialog.runModal(), 0);
  EXPECT_EQ(dialog.bounds(), kPlacement);
}
