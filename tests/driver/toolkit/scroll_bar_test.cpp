// The scroll bar through the window system: arrows that step and repeat, pages, the
// thumb, and its configuration rules.
#include <driver/toolkit/arrow_button.h>
#include <driver/toolkit/scroll_bar.h>

#include "dialog_session.h"
#include "toolkit_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <tests/support/message_pump.h>
#include <thread>
#include <vector>

using toolkittest::DialogSession;
using toolkittest::Notification;
using toolkittest::RecordingDialog;

namespace {

// The dialog's placement; the scroll bar below sits at (20, 20) inside the dialog.
const KxRect kPlacement(100, 100, 200, 260);
// A vertical bar 16 wide and 200 tall. The arrows take 16 pixels at each end, which leaves a track
// of 200 - 32 = 168.
const KxRect kBar(20, 20, 16, 200);

// A scroll bar that notes what its arrow buttons tell it.
class ArrowProbe : public KxScrollBar {
public:
  // The true flag makes the bar vertical, as the arrow layout test shows for the same rectangle.
  ArrowProbe(RecordingDialog* recorder) : KxScrollBar(kBar, true), recorder_(recorder) {}
  // Arrow events are recorded first and then passed to the base class. Without that forwarding the
  // arrows would no longer move the position.
  void onControlEvent(std::int32_t code, KxControl* control, std::int32_t a, std::int32_t b) override {
    if (control == upperArrow() || control == lowerArrow()) {
      recorder_->note("arrow", control, code, 0);
    }
    KxScrollBar::onControlEvent(code, control, a, b);
  }

private:
  RecordingDialog* recorder_;
};

class ScrollBarTest : public testing::Test {
protected:
  // The dialog and its bar are built inside the session's factory. The pointers are kept so that
  // tests can reach them afterwards.
  std::unique_ptr<DialogSession> start() {
    return std::make_unique<DialogSession>([this] {
      dialog_ = new RecordingDialog(store_.get(), kPlacement);
      bar_ = new ArrowProbe(dialog_);
      // The range is 0..99 with position 0 and page 10, so the last full page starts at 90.
      bar_->configure(0, 99, 0, 10);
      dialog_->addChild(bar_);
      return dialog_;
    });
  }

  // The bar's position changes arrive at the dialog as control event 4, with the new position as
  // the first value.
  std::vector<std::int32_t> positions() const { return dialog_->valuesOf("event4"); }

  // Notifications after the settled state: none may come any more.
  void expectQuiet(DialogSession& session) {
    const std::size_t before = dialog_->notifications().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    session.idle();
    EXPECT_EQ(dialog_->notifications().size(), before);
  }

  std::unique_ptr<KxResourceStore> store_ = toolkittest::makeTestStore();
  RecordingDialog* dialog_ = nullptr;
  ArrowProbe* bar_ = nullptr;
};

} // namespace

TEST_F(ScrollBarTest, AHeldArrowStepsAfterHalfASecondThenRepeatsAndOnceMoreOnRelease) {
  auto session = start();
  // The upper arrow sits at the bottom of a vertical bar, and its steps raise the position.
  const KxRect down = bar_->upperArrow()->bounds();
  session->press(down.centreX(), down.centreY());
  ASSERT_TRUE(session->idle());
  // Four steps can only come from repeats, so reaching them proves the arrow is repeating.
  ASSERT_TRUE(kxtest::waitUntil([&] { return positions().size() >= 4; }));
  session->release(down.centreX(), down.centreY());
  ASSERT_TRUE(session->idle());
  expectQuiet(*session);

  const auto all = dialog_->notifications();
  const std::int32_t arrow = bar_->upperArrow()->id();
  ASSERT_GE(all.size(), 7u);
  // The first notification is the arrow's code 1, sent on the press.
  EXPECT_EQ(all.front(), (Notification{"arrow", arrow, 1, 0}));
  // Released, clicked, and the click's own step are the last three.
  const std::size_t n = all.size();
  EXPECT_EQ(all[n - 3], (Notification{"arrow", arrow, 2, 0}));
  EXPECT_EQ(all[n - 2], (Notification{"arrow", arrow, 3, 0}));
  EXPECT_EQ(all[n - 1].what, "event4");
  // Every step is one unit; the first waits for the repeat delay.
  const std::vector<std::int32_t> steps = positions();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i], static_cast<std::int32_t>(i) + 1);
  }
  const auto firstStep = dialog_->of("event4").front().when;
  // The 450 ms floor allows a little timer slack under the half-second delay the test name states.
  EXPECT_GE(firstStep - all.front().when, std::chrono::milliseconds(450));
  EXPECT_FALSE(bar_->isRepeating());
}

TEST_F(ScrollBarTest, DraggingTheThumbToTheEndGivesTheLastFullPage) {
  auto session = start();
  const KxRect thumb = bar_->thumb();
  ASSERT_GT(thumb.height, 0);
  session->press(thumb.centreX(), thumb.centreY());
  // The pointer reaches the bottom in two moves, so the drag is followed through an intermediate
  // position.
  session->moveTo(thumb.centreX(), thumb.centreY() + 60);
  session->moveTo(thumb.centreX(), kBar.bottom() - 1);
  ASSERT_TRUE(session->idle());
  EXPECT_TRUE(bar_->isDragging());
  session->release(thumb.centreX(), kBar.bottom() - 1);
  ASSERT_TRUE(session->idle());
  // Traced: maximum 99 minus page 10 plus 1 gives 90, so positions 90..99 fill the final page. The
  // capture must be released with the button.
  EXPECT_EQ(bar_->position(), 99 - 10 + 1);
  EXPECT_EQ(positions().back(), 90);
  EXPECT_FALSE(bar_->isDragging());
  EXPECT_EQ(dialog_->capturedControl(), nullptr);
}

TEST_F(ScrollBarTest, AHeldPressOnTheTrackPagesUntilThePointerLeavesThatPart) {
  auto session = start();
  // The press lands near the bottom of the track part below the thumb, which pages the position
  // upwards.
  const KxRect after = bar_->afterThumb();
  const std::int32_t x = after.centreX();
  const std::int32_t y = after.bottom() - 5;
  // The repeat asks the cursor where it is.
  session->pointTo(x, y);
  session->press(x, y);
  ASSERT_TRUE(session->idle());
  // A single press gives exactly one page, from 0 to 10, before any repeat.
  ASSERT_EQ(positions(), (std::vector<std::int32_t>{10}));
  ASSERT_TRUE(kxtest::waitUntil([&] { return positions().size() >= 2; }));
  // Off the track: the next tick stops the repeat and gives up the capture.
  session->pointTo(150, 200);
  ASSERT_TRUE(kxtest::waitUntil([&] {
    session->idle();
    return !bar_->isRepeating();
  }));
  EXPECT_EQ(dialog_->capturedControl(), nullptr);
  expectQuiet(*session);
  // Every repeat moves by exactly one page of 10.
  for (std::size_t i = 1; i < positions().size(); ++i) {
    EXPECT_EQ(positions()[i] - positions()[i - 1], 10);
  }
  // The button is released only now, after the repeat stopped on its own.
  session->release(150, 200);
}

TEST(ScrollBar, ConfigureBringsTheValuesIntoAgreement) {
  KxScrollBar bar(kBar, true);
  // In all three calls the expected page equals the maximum minus the position: 9 - 5 = 4, 5 - 5 =
  // 0 and 10 - 9 = 1.
  bar.configure(0, 9, 5, 5);
  EXPECT_EQ(bar.page(), 4);
  // A maximum below the minimum is raised to the minimum, 5, and position 1 is raised to 5.
  bar.configure(5, 2, 1, 3);
  EXPECT_EQ(bar.maximum(), 5);
  EXPECT_EQ(bar.position(), 5);
  EXPECT_EQ(bar.page(), 0);
  // Position 20 is brought down to 9, that is 10 - 2 + 1.
  bar.configure(0, 10, 20, 2);
  EXPECT_EQ(bar.position(), 9);
  EXPECT_EQ(bar.page(), 1);
}

// As the expectations show, a true first argument moves towards the minimum and a true second
// argument steps by the page, 5, instead of by 1.
TEST(ScrollBar, StepsStopAtTheEnds) {
  KxScrollBar bar(kBar, true);
  bar.configure(0, 20, 0, 5);
  bar.stepBy(true, false);
  EXPECT_EQ(bar.position(), 0);
  bar.stepBy(false, true);
  bar.stepBy(false, true);
  bar.stepBy(false, true);
  EXPECT_EQ(bar.position(), 15);
  bar.stepBy(false, true);
  // Both page steps and unit steps stop at 20 - 5 + 1 = 16, the start of the last full page.
  EXPECT_EQ(bar.position(), 16);
  bar.stepBy(false, false);
  EXPECT_EQ(bar.position(), 16);
  bar.stepBy(true, true);
  EXPECT_EQ(bar.position(), 11);
}

TEST(ScrollBar, ArrowsSitAtTheEndsAndPointOutwards) {
  KxScrollBar vertical(kBar, true);
  // On the vertical bar the lower arrow sits at the top and points up, and the upper arrow sits at
  // the bottom.
  EXPECT_EQ(vertical.lowerArrow()->bounds(), KxRect(20, 20, 16, 16));
  EXPECT_EQ(vertical.upperArrow()->bounds(), KxRect(20, 204, 16, 16));
  EXPECT_EQ(vertical.track(), KxRect(20, 36, 16, 168));
  EXPECT_EQ(vertical.lowerArrow()->direction(), KxArrowButton::kUp);
  KxScrollBar horizontal(KxRect(0, 0, 100, 16), false);
  EXPECT_EQ(horizontal.upperArrow()->bounds(), KxRect(84, 0, 16, 16));
  EXPECT_EQ(horizontal.lowerArrow()->direction(), KxArrowButton::kLeft);
  EXPECT_EQ(horizontal.upperArrow()->direction(), KxArrowButton::kRight);
}
