// The slider through the window system: mapping the mouse to values, keys by steps and to
// the ends, and when it reports.
#include <driver/toolkit/button.h>
#include <driver/toolkit/slider.h>

#include "dialog_session.h"
#include "toolkit_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using toolkittest::DialogSession;
using toolkittest::Notification;
using toolkittest::RecordingDialog;

namespace {

// The dialog's placement; the sliders and the key probe are laid out inside it.
const KxRect kPlacement(100, 100, 320, 240);

// A control later in the tree that notes the key codes the dialog offers it.
class KeyProbe : public KxButton {
public:
  // The button sits at (250, 200), away from every slider rectangle used here.
  explicit KeyProbe(RecordingDialog* recorder)
      : KxButton(0, KxRect(250, 200, 60, 20), false, false), recorder_(recorder) {}
  // Returning false leaves the key unconsumed, so the probe only records codes the dialog offered
  // it.
  bool onKeyDown(std::int32_t code, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) override {
    recorder_->note("key", this, code, 0);
    return false;
  }

private:
  RecordingDialog* recorder_;
};

class SliderTest : public testing::Test {
protected:
  // One slider, focused, and a key probe after it; posted values set the slider's value.
  std::unique_ptr<DialogSession> start(const KxRect& rect, std::int16_t minimum, std::int16_t maximum,
                                       bool live, std::uint16_t step) {
    // The arguments are captured by value because the factory may run after start has returned.
    return std::make_unique<DialogSession>([=, this] {
      dialog_ = new RecordingDialog(store_.get(), kPlacement);
      slider_ = new KxSlider(rect, minimum, maximum, live, step);
      dialog_->addChild(slider_);
      dialog_->addChild(new KeyProbe(dialog_));
      // Each value the test posts is recorded by the dialog as "posted" and then becomes the
      // slider's value. This lets a case start from a known value.
      dialog_->setPostedAction(
          [this](std::intptr_t value) { slider_->setValue(static_cast<std::int16_t>(value)); });
      return dialog_;
    });
  }

  // These are the values the slider reported through onSliderChanged, in order.
  std::vector<std::int32_t> reported() const { return dialog_->valuesOf("slider"); }

  std::unique_ptr<KxResourceStore> store_ = toolkittest::makeTestStore();
  RecordingDialog* dialog_ = nullptr;
  KxSlider* slider_ = nullptr;
};

} // namespace

TEST_F(SliderTest, ATallSliderIsVerticalWithTheMaximumAtTheTopOfTheTrack) {
  // The rectangle is 28 wide and 85 tall, so the slider is vertical. The range is 0..176, updates
  // are not live, and the step is 16.
  auto session = start(KxRect(20, 20, 28, 85), 0, 176, false, 16);
  EXPECT_FALSE(slider_->isHorizontal());
  const KxRect thumb = slider_->thumb();
  ASSERT_GT(thumb.width, 0);
  session->press(thumb.centreX(), thumb.centreY());
  session->moveTo(thumb.centreX(), slider_->trackStart());
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(slider_->value(), 176);
  // The slider is not live, so the drag changes the value but reports nothing until release.
  EXPECT_TRUE(reported().empty());
  session->release(thumb.centreX(), slider_->trackStart());
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(reported(), (std::vector<std::int32_t>{176}));
}

TEST_F(SliderTest, KeysStepAndJumpToTheEnds) {
  auto session = start(KxRect(20, 20, 28, 85), 0, 176, false, 16);
  ASSERT_EQ(dialog_->focusSeen(*session), slider_);
  struct Case {
    std::int16_t from;
    BYTE key;
    std::int32_t expected;
  };
  // Traced with a step of 16 on this vertical slider: down from 10 stops at 0 and up from 170
  // stops at 176. Home and page up go to 176, while end and page down go to 0. Left from 50 gives
  // 66 and right gives 34.
  const Case cases[] = {{10, VK_DOWN, 0},    {170, VK_UP, 176}, {50, VK_HOME, 176}, {50, VK_END, 0},
                        {50, VK_PRIOR, 176}, {50, VK_NEXT, 0},  {50, VK_LEFT, 66},  {50, VK_RIGHT, 34}};
  for (const Case& c : cases) {
    session->post(c.from);
    session->tap(c.key);
    ASSERT_TRUE(session->idle());
    EXPECT_EQ(slider_->value(), c.expected) << c.from << " key " << int{c.key};
    EXPECT_EQ(reported().back(), c.expected);
  }
  // One report per case: each of the eight cases changed the value.
  EXPECT_EQ(reported().size(), std::size(cases));
  // None of the eight keys went past the slider.
  EXPECT_TRUE(dialog_->of("key").empty());
}

TEST_F(SliderTest, AKeyAtTheLimitIsConsumedWithoutANotification) {
  auto session = start(KxRect(20, 20, 28, 85), 0, 176, false, 16);
  // With the value at its maximum, up and home change nothing. They must give no report and must
  // not reach the probe either.
  session->post(176);
  session->tap(VK_UP);
  session->tap(VK_HOME);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(slider_->value(), 176);
  EXPECT_TRUE(reported().empty());
  EXPECT_TRUE(dialog_->of("key").empty());
  // Keys a slider has no use for reach the rest of the dialog.
  session->tap(VK_DELETE);
  ASSERT_TRUE(session->idle());
  // The probe is the dialog's second child, and the expected code is the one the dialog passes on
  // for this key.
  EXPECT_EQ(dialog_->of("key"), (std::vector<Notification>{{"key", dialog_->childAt(1)->id(), 8, 0}}));
}

TEST_F(SliderTest, OnAWideSliderLeftRaisesTheValueWhileTheMouseLowersItLeftwards) {
  // The rectangle is 150 wide and 30 tall, so the slider is horizontal. It is live, and the step
  // is 10.
  auto session = start(KxRect(20, 20, 150, 30), 0, 100, true, 10);
  EXPECT_TRUE(slider_->isHorizontal());
  session->post(50);
  session->tap(VK_LEFT);
  ASSERT_TRUE(session->idle());
  // Left raises 50 to 60. Moving the thumb 40 pixels left then lowers the value below 60.
  EXPECT_EQ(slider_->value(), 60);
  const KxRect thumb = slider_->thumb();
  session->press(thumb.centreX(), thumb.centreY());
  session->moveTo(thumb.centreX() - 40, thumb.centreY());
  ASSERT_TRUE(session->idle());
  EXPECT_LT(slider_->value(), 60);
}

TEST_F(SliderTest, ANonLiveSliderReportsOncePerDragAndNotWhenReturnedToItsStart) {
  // A step of 0 is used here only because the mouse is driving the value.
  auto session = start(KxRect(20, 20, 150, 30), 0, 100, false, 0);
  const KxRect thumb = slider_->thumb();
  const std::int32_t x = thumb.centreX();
  const std::int32_t y = thumb.centreY();
  session->press(x, y);
  session->moveTo(x + 50, y);
  // The drag goes out and back to where it started. The value ends at 0 again, so the release
  // reports nothing.
  session->moveTo(x, y);
  session->release(x, y);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(slider_->value(), 0);
  EXPECT_TRUE(reported().empty());

  session->press(x, y);
  session->moveTo(x + 30, y);
  session->moveTo(x + 60, y);
  ASSERT_TRUE(session->idle());
  EXPECT_TRUE(reported().empty());
  const std::int32_t dragged = slider_->value();
  EXPECT_GT(dragged, 0);
  session->release(x + 60, y);
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(reported(), (std::vector<std::int32_t>{dragged}));
}

TEST_F(SliderTest, ALiveSliderReportsEveryChangeAndNothingMoreAtRelease) {
  // The slider is live, so each move that changes the value reports at once.
  auto session = start(KxRect(20, 20, 150, 30), 0, 100, true, 0);
  const KxRect thumb = slider_->thumb();
  session->press(thumb.centreX(), thumb.centreY());
  session->moveTo(thumb.centreX() + 30, thumb.centreY());
  ASSERT_TRUE(session->idle());
  ASSERT_EQ(reported().size(), 1u);
  session->moveTo(thumb.centreX() + 60, thumb.centreY());
  ASSERT_TRUE(session->idle());
  ASSERT_EQ(reported().size(), 2u);
  EXPECT_EQ(reported().back(), slider_->value());
  session->release(thumb.centreX() + 60, thumb.centreY());
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(reported().size(), 2u);
}

TEST_F(SliderTest, DraggingPastTheEndKeepsTheLastValueInsideTheSlider) {
  auto session = start(KxRect(20, 20, 150, 30), 0, 100, false, 0);
  const KxRect thumb = slider_->thumb();
  session->press(thumb.centreX(), thumb.centreY());
  // x = 80 is inside the slider's span of 20..170, so the value there lies strictly between the
  // ends.
  session->moveTo(80, thumb.centreY());
  ASSERT_TRUE(session->idle());
  const std::int32_t inside = slider_->value();
  EXPECT_GT(inside, 0);
  EXPECT_LT(inside, 100);
  // At x = 300 the pointer is past the slider's right edge. The value must stay what it was
  // inside, and the release reports that value once.
  session->moveTo(300, thumb.centreY());
  session->release(300, thumb.centreY());
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(slider_->value(), inside);
  EXPECT_EQ(reported(), (std::vector<std::int32_t>{inside}));
}

TEST_F(SliderTest, APressOnTheGrooveTakesTheFocusButNotTheThumb) {
  auto session = start(KxRect(20, 20, 150, 30), 0, 100, false, 0);
  // Tab moves the focus off the slider first, so the click below has to be what brings it back.
  session->tap(VK_TAB);
  ASSERT_TRUE(session->idle());
  ASSERT_NE(dialog_->focusSeen(*session), slider_);
  // The thumb sits at the minimum end, and the mouse lowers the value leftwards. A press at x =
  // 150 is therefore on the groove, away from the thumb: it gives focus but neither moves the
  // value nor captures the mouse.
  session->click(150, slider_->thumb().centreY());
  ASSERT_TRUE(session->idle());
  EXPECT_EQ(dialog_->focusSeen(*session), slider_);
  EXPECT_EQ(slider_->value(), 0);
  EXPECT_EQ(dialog_->capturedControl(), nullptr);
}

TEST(Slider, RangesAndValuesSetByCode) {
  KxSlider slider(KxRect(0, 0, 28, 85), 10, 20, false, 5);
  // The slider's initial value of 0 is raised into the range 10..20.
  EXPECT_EQ(slider.value(), 10); // 0 brought into the range
  // An empty range of 30..30 is refused, so the minimum stays 10.
  slider.setRange(30, 30);
  EXPECT_EQ(slider.minimum(), 10);
  // The range -5..5 pulls the value of 10 down to 5, and setting 6 is clamped to 5.
  slider.setRange(-5, 5);
  EXPECT_EQ(slider.value(), 5);
  slider.setValue(6);
  EXPECT_EQ(slider.value(), 5);
  slider.setValue(-5);
  EXPECT_EQ(slider.value(), -5);
  // Setting the value from code also updates the last reported value.
  EXPECT_EQ(slider.lastReported(), -5);
  // This step is refused and the old step of 5 stays. A step of 8 is accepted.
  slider.setStep(static_cast<std::uint16_t>(0x8000));
  EXPECT_EQ(slider.step(), 5);
  slider.setStep(8);
  EXPECT_EQ(slider.step(), 8);
  // A constructor range of 7..7 is replaced by -1..1.
  KxSlider refused(KxRect(0, 0, 28, 85), 7, 7, false, 1);
  EXPECT_EQ(refused.minimum(), -1);
  EXPECT_EQ(refused.maximum(), 1);
}
