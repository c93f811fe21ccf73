/*
 * Drives a pop-up's time in its dialog. open records the focused control, joins the tree, takes
 * the focus and the capture, and shows the pop-up. close undoes these steps in turn: it ends any
 * inner gesture, hides the pop-up, releases the capture, repaints, gives the focus back, leaves
 * the tree, and tells the listener last. Descendants capture through innerCaptured_, so the pop-up
 * keeps the dialog's capture.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/modal_dialog.h>
#include <driver/toolkit/painter.h>
#include <driver/toolkit/popup.h>

namespace {

constexpr std::int32_t kEscape = 27;

} // namespace

void KxPopup::open(KxModalDialog* dialog, KxControl* listener, const KxRect& rect) {
  if (dialog == nullptr || isOpen()) {
    return;
  }
  ownerDialog_ = dialog;
  listener_ = listener;
  // The focused control is read before this pop-up takes the focus, so close can give it back.
  savedFocus_ = dialog->focusedControl();
  setBounds(rect);
  dialog->addChild(this);
  dialog->setFocusControl(this);
  requestCapture(this);
  setVisible(true);
  setEnabled(true);
  onOpened();
}

void KxPopup::close() {
  if (!isOpen()) {
    return;
  }
  // A gesture inside (a scroll bar's drag or auto-repeat) ends with the pop-up.
  if (innerCaptured_ != nullptr) {
    innerCaptured_->cancelInteraction();
    innerCaptured_ = nullptr;
  }
  setEnabled(false);
  setVisible(false);
  KxModalDialog* dialog = ownerDialog_;
  dialog->releaseCapture(this);
  // Cleared before the calls that follow, so isOpen is already false while the dialog removes the
  // pop-up and while the listener runs.
  ownerDialog_ = nullptr;
  invalidate(true);
  dialog->setFocusControl(savedFocus_);
  dialog->controlRemoved(this);
  savedFocus_ = nullptr;
  onClosed();
  KxControl* listener = listener_;
  // Cleared before the call, so an open made from inside onPopupClosed sets a listener that this
  // close does not wipe.
  listener_ = nullptr;
  if (listener != nullptr) {
    listener->onPopupClosed(this);
  }
}

// Only the pop-up itself goes to the dialog's capture. A second descendant is refused until the
// first one releases.
bool KxPopup::requestCapture(KxControl* control) {
  if (control == this) {
    return KxControl::requestCapture(control);
  }
  if (innerCaptured_ != nullptr || control == nullptr) {
    return false;
  }
  innerCaptured_ = control;
  return true;
}

void KxPopup::releaseCapture(KxControl* control) {
  if (control == this) {
    KxControl::releaseCapture(control);
  } else if (control != nullptr && control == innerCaptured_) {
    innerCaptured_ = nullptr;
  }
}

void KxPopup::forgetInnerCapture(const KxControl* subtree) {
  if (innerCaptured_ != nullptr && innerCaptured_->isInSubtreeOf(subtree)) {
    innerCaptured_ = nullptr;
  }
}

void KxPopup::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  painter.fillRect(bounds(), resources->colour(0));
  painter.bevel(bounds(), true);
}

// Every character is consumed, so none reaches the controls underneath; Escape (27) closes the
// pop-up.
bool KxPopup::onChar(std::int32_t ch, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {
  if (ch == kEscape) {
    close();
  }
  return true;
}

bool KxPopup::onMouseDown(std::int32_t x, std::int32_t y, bool /*left*/, bool /*right*/, bool /*shift*/,
                          bool /*ctrl*/) {
  if (!bounds().contains(x, y)) {
    close();
  }
  return true;
}
