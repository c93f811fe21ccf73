/*
 * Runs a button's press cycle and its painting. A mouse press takes capture and flips the drawn
 * state; moving out of and back into the bounds flips it back and forth, and a release inside
 * clicks. The space bar does the same through onChar and onKeyUp, while Enter and Escape click
 * default and cancel buttons at once. A click ends the top dialog with the button's id for default
 * or cancel buttons, or else raises an event to the parent. Helpers paint the face, and the frame
 * and label that check boxes and radio buttons use.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/button.h>
#include <driver/toolkit/modal_dialog.h>
#include <driver/toolkit/painter.h>

namespace {

constexpr std::int32_t kEnter = 13;
constexpr std::int32_t kEscape = 27;
constexpr std::int32_t kSpace = ' ';

} // namespace

KxButton::KxButton(std::int32_t textId, const KxRect& rect, bool isDefault, bool isCancel)
    : KxControl(textId, rect), isDefault_(isDefault), isCancel_(isCancel) {
  setFocusable(true);
}

KxButton::KxButton(const KxDescriptionReader& in) : KxControl(in) {
  isDefault_ = in.buffer.readFlag();
  isCancel_ = in.buffer.readFlag();
  latched_ = in.buffer.readFlag();
  // A button read back starts with no press in progress: shown equals latched.
  shown_ = latched_;
}

void KxButton::writeDescription(KxByteBuffer& out) const {
  KxControl::writeDescription(out);
  out.writeFlag(isDefault_);
  out.writeFlag(isCancel_);
  out.writeFlag(latched_);
}

void KxButton::setShown(bool flag) {
  if (flag == shown_) {
    return;
  }
  shown_ = flag;
  raiseEvent(shown_ ? kEventShownPressed : kEventShownReleased, 0, 0);
  invalidate(false);
}

bool KxButton::onMouseDown(std::int32_t /*x*/, std::int32_t /*y*/, bool /*left*/, bool /*right*/,
                           bool /*shift*/, bool /*ctrl*/) {
  // A press already shown by the space bar takes the mouse down without taking capture.
  if (isShownPressed()) {
    return true;
  }
  // Without capture from the parent chain nothing is shown, so the later mouse up finds no press
  // and does nothing.
  if (!requestCapture(this)) {
    return false;
  }
  if (acceptsFocus()) {
    takeFocus();
  }
  showPressed();
  return true;
}

bool KxButton::onMouseMove(std::int32_t x, std::int32_t y, bool /*left*/, bool /*right*/, bool /*shift*/,
                           bool /*ctrl*/) {
  if (!holdsCapture()) {
    return false;
  }
  const bool inside = bounds().contains(x, y);
  if (inside && !isShownPressed()) {
    showPressed();
  } else if (!inside && isShownPressed()) {
    restore();
  }
  return true;
}

bool KxButton::onMouseUp(std::int32_t x, std::int32_t y, bool /*left*/, bool /*right*/, bool /*shift*/,
                         bool /*ctrl*/) {
  // A press shown by the space bar also ends here, and clicks when the pointer is inside.
  if (!isShownPressed() && !holdsCapture()) {
    return false;
  }
  releaseCapture(this);
  if (isShownPressed()) {
    restore();
    if (bounds().contains(x, y)) {
      clicked();
    }
  }
  return true;
}

bool KxButton::onChar(std::int32_t ch, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {
  if (!isEffectivelyVisible() || !isEffectivelyEnabled()) {
    return false;
  }
  // Any key but space during a press cancels it and consumes the key.
  if (isShownPressed() && ch != kSpace) {
    restore();
    return true;
  }
  switch (ch) {
  case kEnter:
    if (!isDefault_) {
      return false;
    }
    clicked();
    return true;
  case kEscape:
    if (!isCancel_) {
      return false;
    }
    clicked();
    return true;
  case kSpace:
    // Only the focused button: the dialog offers what the focused control leaves to
    // every control, and space must not press some other button.
    if (!isFocused()) {
      return false;
    }
    // A repeated space while already shown changes nothing; while the mouse holds capture the
    // press belongs to the mouse.
    if (!isShownPressed() && !holdsCapture()) {
      showPressed();
    }
    return true;
  default:
    return false;
  }
}

bool KxButton::onKeyUp(std::int32_t key, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {
  // Only a keyboard press ends here; one the mouse holds capture for ends in onMouseUp. Any key up
  // ends the press, but only space clicks.
  if (!isShownPressed() || holdsCapture()) {
    return false;
  }
  restore();
  if (key == VK_SPACE) {
    clicked();
  }
  return true;
}

void KxButton::cancelInteraction() {
  if (isShownPressed()) {
    restore();
  }
}

void KxButton::clicked() {
  KxModalDialog* dialog = topDialog();
  // A default or cancel button with no dialog above it falls back to raising the click event.
  if ((isDefault_ || isCancel_) && dialog != nullptr) {
    dialog->endModal(id());
  } else {
    raiseEvent(kEventClicked, 0, 0);
  }
}

void KxButton::setChecked(bool flag) {
  if (flag == latched_) {
    return;
  }
  // Capture goes first, so that after the flags are set equal below a mouse move cannot show the
  // press again.
  if (isShownPressed()) {
    releaseCapture(this);
  }
  latched_ = flag;
  shown_ = flag;
  invalidate(false);
}

KxRect KxButton::paintFace(KxPainter& painter, const KxResourceStore& resources) {
  const KxColour face = resources.colour(0);
  painter.setBackColour(face);
  painter.fillRect(bounds(), face);
  painter.bevel(bounds(), !shown_);
  KxRect inner = bounds().deflate(2, 2);
  if (isFocused()) {
    painter.focusRect(inner);
  }
  // A pressed face moves its content one pixel right and down.
  if (shown_) {
    inner.x += 1;
    inner.y += 1;
  }
  return inner;
}

void KxButton::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  const KxRect inner = paintFace(painter, *resources);
  painter.setTextColour(resources->colour(textColourIndex()));
  painter.drawText(inner, text(), 1, 1, false, true);
}

KxRect KxButton::paintCheckFrame(KxPainter& painter, const KxResourceStore& resources) {
  const KxColour face = resources.colour(0);
  painter.setBackColour(face);
  painter.fillRect(bounds(), face);
  if (isFocused()) {
    painter.focusRect(bounds().deflate(1, 1));
  }
  // The box is as high as the bounds deflated by 4, and as wide as it is high.
  KxRect box = bounds().deflate(4, 4);
  box.width = box.height;
  return box;
}

void KxButton::paintCheckLabel(KxPainter& painter, const KxResourceStore& resources, const KxRect& box) {
  KxRect label = bounds().deflate(1, 1);
  // The label starts 6 pixels past the box, whose width equals its height. Example: a 12-pixel box
  // moves the label 18 right and narrows it by 18.
  label.x += box.height + 6;
  label.width -= box.height + 6;
  painter.setTextColour(resources.colour(textColourIndex()));
  if (shown_) {
    label.x += 1;
    label.y += 1;
  }
  painter.drawText(label, text(), 1, 1, false, true);
}
