/*
 * Implements a slider whose value moves with keys and mouse drags and is reported through
 * onSliderChanged. paint lays out the track and thumb and stores trackStart_, trackEnd_ and
 * thumb_, which the mouse handlers then read, so a press before the first paint finds an empty
 * thumb and is refused. lastReported_ holds the last value passed on, so releasing a drag reports
 * only a value not yet sent.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/painter.h>
#include <driver/toolkit/slider.h>

#include <algorithm>
#include <cmath>

namespace {

// The keys of a slider: codes 0 to 7 of the dialog's key translation.
constexpr std::int32_t kLastSliderKey = 7;
// The thumb's length along the track.
constexpr std::int32_t kThumbLength = 9;

} // namespace

KxSlider::KxSlider(const KxRect& rect, std::int16_t minimum, std::int16_t maximum, bool live,
                   std::uint16_t step)
    : KxControl(0, rect) {
  setFocusable(true);
  setRange(minimum, maximum);
  live_ = live;
  step_ = step;
}

// A description holds no value; the slider starts at 0 brought into the range just read.
KxSlider::KxSlider(const KxDescriptionReader& in) : KxControl(in) {
  minimum_ = in.buffer.readInt16();
  maximum_ = in.buffer.readInt16();
  step_ = in.buffer.readUInt16();
  live_ = in.buffer.readFlag();
  value_ = clampToRange(0);
}

void KxSlider::writeDescription(KxByteBuffer& out) const {
  KxControl::writeDescription(out);
  out.writeInt16(minimum_);
  out.writeInt16(maximum_);
  out.writeUInt16(step_);
  out.writeFlag(live_);
}

std::int16_t KxSlider::clampToRange(std::int32_t v) const {
  // Written out rather than std::clamp: a description may give a minimum above the maximum.
  if (v < minimum_) {
    return minimum_;
  }
  if (v > maximum_) {
    return maximum_;
  }
  return static_cast<std::int16_t>(v);
}

void KxSlider::setRange(std::int16_t minimum, std::int16_t maximum) {
  if (minimum >= maximum) {
    return;
  }
  minimum_ = minimum;
  maximum_ = maximum;
  value_ = clampToRange(value_);
  invalidate(false);
}

void KxSlider::setValue(std::int16_t value) {
  if (value < minimum_ || value > maximum_) {
    return;
  }
  value_ = value;
  lastReported_ = value;
  invalidate(false);
}

void KxSlider::setStep(std::uint16_t step) {
  if (step != step_ && static_cast<std::int16_t>(step) >= 0) {
    step_ = step;
    invalidate(false);
  }
}

void KxSlider::report() {
  lastReported_ = value_;
  onSliderChanged(this);
}

// Codes 0 and 2 step up, 1 and 3 step down, 4 and 6 jump to the maximum, and the rest jump to the
// minimum; each code from 0 to 7 is consumed even when the value is already at an end. Steps stop
// at the bounds: with range 0..100, step 30 and value 90, a step up gives 100.
bool KxSlider::onKeyDown(std::int32_t code, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {
  if (!isEffectivelyVisible() || !isEffectivelyEnabled() || !isFocused() || code < 0 ||
      code > kLastSliderKey) {
    return false;
  }
  const std::int32_t before = value_;
  switch (code) {
  case 0:
  case 2:
    if (value_ < maximum_) {
      value_ = static_cast<std::int16_t>(std::min<std::int32_t>(value_ + step_, maximum_));
    }
    break;
  case 1:
  case 3:
    if (value_ > minimum_) {
      value_ = static_cast<std::int16_t>(std::max<std::int32_t>(value_ - step_, minimum_));
    }
    break;
  case 4:
  case 6:
    if (value_ < maximum_) {
      value_ = maximum_;
    }
    break;
  default:
    if (value_ > minimum_) {
      value_ = minimum_;
    }
    break;
  }
  if (value_ != before) {
    invalidate(false);
    report();
  }
  return true;
}

bool KxSlider::onMouseDown(std::int32_t x, std::int32_t y, bool /*left*/, bool /*right*/, bool /*shift*/,
                           bool /*ctrl*/) {
  takeFocus();
  // Focus is taken on any press, but capture starts only on the thumb, and lastReported_ is reset
  // so that release can tell whether the drag changed the value.
  if (!thumb_.contains(x, y) || !requestCapture(this)) {
    return false;
  }
  lastReported_ = value_;
  invalidate(false);
  return true;
}

bool KxSlider::onMouseMove(std::int32_t x, std::int32_t y, bool /*left*/, bool /*right*/, bool /*shift*/,
                           bool /*ctrl*/) {
  if (!holdsCapture()) {
    return false;
  }
  const std::int32_t span = trackEnd_ - trackStart_;
  // Outside the slider the thumb stays where it was; a track without length maps nothing.
  if (!bounds().contains(x, y) || span == 0) {
    return true;
  }
  const double range = static_cast<double>(maximum_) - minimum_;
  // The cursor maps linearly over the track, e.g. trackStart_ 10, span 100, range 0..200 and x 35
  // give 50; vertically the offset counts down from the maximum. The double is clamped before
  // truncation so the integer conversion stays defined.
  const double v = isHorizontal() ? minimum_ + (x - trackStart_) * range / span
                                  : maximum_ - (y - trackStart_) * range / span;
  const std::int16_t next =
      clampToRange(static_cast<std::int32_t>(std::trunc(std::clamp(v, -65536.0, 65536.0))));
  if (next == value_) {
    return true;
  }
  value_ = next;
  invalidate(false);
  if (live_) {
    report();
  }
  return true;
}

bool KxSlider::onMouseUp(std::int32_t /*x*/, std::int32_t /*y*/, bool /*left*/, bool /*right*/,
                         bool /*shift*/, bool /*ctrl*/) {
  if (!holdsCapture()) {
    return false;
  }
  releaseCapture(this);
  invalidate(false);
  // Only a value different from the last one reported is sent, so a live drag whose moves were all
  // reported gives no extra report.
  if (value_ != lastReported_) {
    report();
  }
  return true;
}

std::int32_t KxSlider::offsetOf(std::int32_t v, std::int32_t length) const {
  if (maximum_ <= minimum_) {
    return 0;
  }
  // Example: length 84, range 0..100 and v 50 give 42.
  return static_cast<std::int32_t>(
      std::trunc(static_cast<double>(length) * (v - minimum_) / (static_cast<double>(maximum_) - minimum_)));
}

void KxSlider::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  painter.setBackColour(resources->colour(0));
  painter.fillRect(bounds(), resources->colour(0));
  const KxRect r = bounds().deflate(2, 2);
  if (isFocused()) {
    painter.focusRect(r);
  }
  const bool horizontal = r.width > r.height;
  const KxRect groove = horizontal ? KxRect(r.x + 2, r.y + r.height / 2 - 1, r.width - 4, 4)
                                   : KxRect(r.x + r.width / 2 - 1, r.y + 2, 4, r.height - 4);
  painter.edge(groove, resources->colour(12), resources->colour(14));
  painter.edge(groove.deflate(1, 1), resources->colour(11), resources->colour(13));

  // The track starts 8 pixels in from each end of the inner rectangle, e.g. a horizontal slider
  // with r.width 100 gets length 84 starting at r.x + 8.
  const std::int32_t length = (horizontal ? r.width : r.height) - 16;
  trackStart_ = (horizontal ? r.x : r.y) + 8;
  trackEnd_ = trackStart_ + length;
  // Across the track: without ticks the thumb is centred, 1 pixel in from each side.
  std::int32_t crossSize = (horizontal ? r.height : r.width) - 2;
  std::int32_t tickNear = (horizontal ? r.y : r.x) - 1;
  // Step 0 draws no ticks. Otherwise a tick pair is drawn at each step value from minimum to
  // maximum, and the thumb moves 5 pixels further in and shrinks by 10 across to sit between the
  // ticks. The loop counts in 32 bits, so stepping past a 16-bit maximum cannot wrap.
  if (step_ != 0) {
    tickNear = (horizontal ? r.y : r.x) + 4;
    const std::int32_t tickFar = horizontal ? r.bottom() - 5 : r.right() - 5;
    crossSize -= 10;
    painter.setPen(resources->colour(textColourIndex()));
    for (std::int32_t t = minimum_; t <= maximum_; t += step_) {
      const std::int32_t c = offsetOf(t, length);
      if (horizontal) {
        const std::int32_t tx = r.x + c + 8;
        painter.line(tx, tickNear, tx, tickNear - 3);
        painter.line(tx, tickFar, tx, tickFar + 3);
      } else {
        const std::int32_t ty = r.bottom() - c - 8;
        painter.line(tickNear, ty, tickNear - 3, ty);
        painter.line(tickFar, ty, tickFar + 3, ty);
      }
    }
  }
  const std::int32_t c = offsetOf(value_, length);
  // Horizontally the thumb covers offsets c+4 to c+12 from r.x, so its middle column r.x + c + 8
  // is the tick's column. Vertically the thumb is measured up from the bottom.
  thumb_ = horizontal ? KxRect(r.x + c + 4, tickNear + 2, kThumbLength, crossSize)
                      : KxRect(tickNear + 2, r.bottom() - kThumbLength - c - 4, crossSize, kThumbLength);
  painter.fillRect(thumb_, resources->colour(holdsCapture() ? 5 : 6));
  painter.bevel(thumb_, true);
}
