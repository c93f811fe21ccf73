/*
 * Lays out a scroll bar as an arrow child at each end with a track between them, and splits the
 * track on each paint into the gap before the thumb, the thumb and the gap after it. Arrow clicks
 * and page presses go through stepBy, while drags set the position directly; each change repaints
 * and raises kEventPositionChanged. Held arrows and held gaps share one timer: it first runs once
 * after a delay, then onTimer re-arms it with the short period until release, endGesture or the
 * cursor leaving the gap stops it.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/arrow_button.h>
#include <driver/toolkit/modal_dialog.h>
#include <driver/toolkit/painter.h>
#include <driver/toolkit/scroll_bar.h>

#include <algorithm>
#include <new>

namespace {

constexpr std::int32_t kRepeatDelayMs = 500;
constexpr std::int32_t kRepeatPeriodMs = 20;

} // namespace

KxScrollBar::KxScrollBar(const KxRect& rect, bool vertical) : KxControl(0, rect), vertical_(vertical) {
  // Allocation may fail and leave an arrow null; onBoundsChanged skips a null arrow.
  lowerArrow_ =
      new (std::nothrow) KxArrowButton(KxRect(), vertical ? KxArrowButton::kUp : KxArrowButton::kLeft);
  upperArrow_ =
      new (std::nothrow) KxArrowButton(KxRect(), vertical ? KxArrowButton::kDown : KxArrowButton::kRight);
  addChild(lowerArrow_);
  addChild(upperArrow_);
  onBoundsChanged();
}

void KxScrollBar::onBoundsChanged() {
  const KxRect& r = bounds();
  // Arrows are squares as large as the bar is thick, e.g. a vertical bar 16 wide and 200 high gets
  // 16 by 16 arrows and a track 168 high starting 16 below the top.
  const std::int32_t s = std::min(r.width, r.height);
  if (vertical_) {
    track_ = KxRect(r.x, r.y + s, r.width, r.height - 2 * s);
  } else {
    track_ = KxRect(r.x + s, r.y, r.width - 2 * s, r.height);
  }
  if (lowerArrow_ != nullptr) {
    lowerArrow_->setBounds(vertical_ ? KxRect(r.x, r.y, r.width, s) : KxRect(r.x, r.y, s, r.height));
  }
  if (upperArrow_ != nullptr) {
    upperArrow_->setBounds(vertical_ ? KxRect(r.x, r.bottom() - s, r.width, s)
                                     : KxRect(r.right() - s, r.y, s, r.height));
  }
}

void KxScrollBar::configure(std::int32_t minimum, std::int32_t maximum, std::int32_t position,
                            std::int32_t page) {
  if (maximum < minimum) {
    maximum = minimum;
  }
  if (position > maximum) {
    position = maximum - 1;
  }
  if (position < minimum) {
    position = minimum;
  }
  // The page is cut so that position plus page stays within maximum, and the sum is computed in 64
  // bits, e.g. range 0..99, position 95 and page 10 give page 4.
  if (std::int64_t{maximum} < std::int64_t{position} + page) {
    page = maximum - position;
  }
  minimum_ = minimum;
  maximum_ = maximum;
  position_ = position;
  page_ = page;
  invalidate(false);
}

// The position never goes below the minimum, and a page step toward the maximum is pulled back to
// maximum - page + 1; the repaint and the event happen only when the position moved.
void KxScrollBar::stepBy(bool towardsMinimum, bool byPage) {
  const std::int32_t before = position_;
  if (towardsMinimum) {
    if (position_ > minimum_) {
      position_ = byPage ? std::max(position_ - page_, minimum_) : position_ - 1;
    }
  } else if (std::int64_t{position_} + page_ <= maximum_) {
    position_ += byPage ? page_ : 1;
    if (byPage && std::int64_t{maximum_} < std::int64_t{position_} + page_) {
      position_ = maximum_ - page_ + 1;
    }
  }
  if (position_ != before) {
    invalidate(false);
    raiseEvent(kEventPositionChanged, position_, 0);
  }
}

void KxScrollBar::layoutParts() {
  // Example: a track 100 high gives length 101, and range 0..99 gives 100 units, so page 10 gives
  // a thumb of 10, position 45 puts 45 pixels before it and the remaining 46 go after it.
  const std::int64_t range = std::int64_t{maximum_} - minimum_ + 1;
  const std::int64_t length = std::int64_t{vertical_ ? track_.height : track_.width} + 1;
  std::int64_t thumbLength = length;
  std::int64_t beforeLength = 0;
  if (range != 0) {
    thumbLength = length * page_ / range;
    beforeLength = length * (position_ - minimum_) / range;
  }
  const auto before = static_cast<std::int32_t>(beforeLength);
  const auto thumb = static_cast<std::int32_t>(thumbLength);
  const auto after = static_cast<std::int32_t>(length - beforeLength - thumbLength);
  if (vertical_) {
    beforeThumb_ = KxRect(track_.x, track_.y, track_.width, before);
    thumb_ = KxRect(track_.x, track_.y + before, track_.width, thumb);
    afterThumb_ = KxRect(track_.x, track_.y + before + thumb, track_.width, after);
  } else {
    beforeThumb_ = KxRect(track_.x, track_.y, before, track_.height);
    thumb_ = KxRect(track_.x + before, track_.y, thumb, track_.height);
    afterThumb_ = KxRect(track_.x + before + thumb, track_.y, after, track_.height);
  }
}

void KxScrollBar::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  // The parts are recomputed from the current position, so the mouse handlers hit-test them as
  // they were last painted.
  layoutParts();
  painter.fillRect(track_, resources->colour(6));
  painter.bevel(track_, false);
  painter.fillRect(thumb_, resources->colour(0));
  painter.bevel(thumb_, true);
}

void KxScrollBar::startRepeat(std::int32_t id, std::int32_t periodMs, bool repeating) {
  repeatTimer_.setListener(this, id);
  repeatTimer_.startTimer(periodMs, repeating);
}

bool KxScrollBar::onMouseDown(std::int32_t x, std::int32_t y, bool left, bool /*right*/, bool /*shift*/,
                              bool /*ctrl*/) {
  if (!left) {
    return false;
  }
  const bool before = beforeThumb_.contains(x, y);
  // A press in a gap pages at once, captures the mouse and arms the delay; further presses while a
  // repeat runs are swallowed.
  if (before || afterThumb_.contains(x, y)) {
    if (repeatTimer_.isRunning()) {
      return true;
    }
    requestCapture(this);
    anchor_ = KxPoint(x, y);
    stepBy(before, true);
    startRepeat(before ? kRepeatPageBefore : kRepeatPageAfter, kRepeatDelayMs, false);
    return true;
  }
  if (thumb_.contains(x, y)) {
    anchor_ = KxPoint(x, y);
    dragging_ = true;
    dragStart_ = position_;
    requestCapture(this);
    return true;
  }
  return false;
}

bool KxScrollBar::onMouseMove(std::int32_t x, std::int32_t y, bool /*left*/, bool /*right*/, bool /*shift*/,
                              bool /*ctrl*/) {
  if (!holdsCapture() || !dragging_) {
    return false;
  }
  const std::int64_t moved = vertical_ ? y - anchor_.y : x - anchor_.x;
  const std::int64_t extent = vertical_ ? track_.height : track_.width;
  // Pixels moved since the press are scaled by range over track extent and added to the start
  // position, e.g. range 0..100 on a 50-pixel track makes 10 pixels add 20. The result is kept at
  // or above the minimum, and position plus page never exceeds maximum + 1.
  std::int64_t p = (extent == 0 ? 0 : (std::int64_t{maximum_} - minimum_) * moved / extent) + dragStart_;
  p = std::max<std::int64_t>(p, minimum_);
  if (maximum_ < p + page_) {
    p = std::int64_t{maximum_} - page_ + 1;
  }
  if (p != position_) {
    position_ = static_cast<std::int32_t>(p);
    invalidate(false);
    raiseEvent(kEventPositionChanged, position_, 0);
  }
  return true;
}

bool KxScrollBar::onMouseUp(std::int32_t /*x*/, std::int32_t /*y*/, bool /*left*/, bool /*right*/,
                            bool /*shift*/, bool /*ctrl*/) {
  if (!holdsCapture()) {
    return false;
  }
  endGesture();
  return true;
}

void KxScrollBar::endGesture() {
  if (!holdsCapture()) {
    return;
  }
  dragging_ = false;
  releaseCapture(this);
  repeatTimer_.stopTimer();
  invalidate(false);
}

void KxScrollBar::onControlEvent(std::int32_t code, KxControl* control, std::int32_t a, std::int32_t b) {
  const bool lower = control != nullptr && control == lowerArrow_;
  const bool upper = control != nullptr && control == upperArrow_;
  if (!lower && !upper) {
    KxControl::onControlEvent(code, control, a, b);
    return;
  }
  // Pressed arms the delay unless a repeat already runs, released stops the timer only if it
  // belongs to this arrow, and clicked steps once.
  const std::int32_t id = lower ? kRepeatLower : kRepeatUpper;
  switch (code) {
  case kEventShownPressed:
    if (!repeatTimer_.isRunning()) {
      startRepeat(id, kRepeatDelayMs, false);
    }
    break;
  case kEventShownReleased:
    if (repeatTimer_.timerId() == id) {
      repeatTimer_.stopTimer();
    }
    break;
  case kEventClicked:
    stepBy(lower, false);
    break;
  default:
    break;
  }
}

void KxScrollBar::onTimer(std::int32_t id) {
  // A page repeat stops and releases the capture once the cursor is off the gap it began in, as
  // when the thumb has moved under it; without a dialog the repeat stops as well.
  if (id == kRepeatPageBefore || id == kRepeatPageAfter) {
    const KxModalDialog* dialog = topDialog();
    const KxRect& part = id == kRepeatPageBefore ? beforeThumb_ : afterThumb_;
    const KxPoint mouse = dialog != nullptr ? dialog->cursorPosition() : KxPoint();
    if (dialog == nullptr || !part.contains(mouse.x, mouse.y)) {
      repeatTimer_.stopTimer();
      releaseCapture(this);
      return;
    }
    stepBy(id == kRepeatPageBefore, true);
  } else {
    stepBy(id == kRepeatLower, false);
  }
  startRepeat(id, kRepeatPeriodMs, true);
}
