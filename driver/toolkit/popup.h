#pragma once

#include <driver/toolkit/control.h>

class KxModalDialog;

// A panel that joins its dialog while open: it is the dialog's last child, holds the
// focus and the mouse capture, and closes on a click outside, on Escape or when the
// capture is taken away. Its descendants share its capture through an inner capture.
class KxPopup : public KxControl {
public:
  explicit KxPopup(const KxRect& rect) : KxControl(0, rect) {}

  bool requestCapture(KxControl* control) override;
  void releaseCapture(KxControl* control) override;
  KxControl* capturedControl() override { return innerCaptured_; }
  void paint(KxPainter& painter) override;
  bool onChar(std::int32_t ch, bool shift, bool ctrl, bool alt) override;
  bool onMouseDown(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  std::int32_t kindCode() const override { return kKindPopup; }
  void cancelInteraction() override { close(); }

  virtual void onClosed() {}
  virtual void onOpened() {}

  // Nothing without a dialog or while open. listener hears onPopupClosed.
  void open(KxModalDialog* dialog, KxControl* listener, const KxRect& rect);
  void close();
  bool isOpen() const { return ownerDialog_ != nullptr; }

protected:
  // A descendant in subtree that holds the inner capture gives it up, as it is going away.
  void forgetInnerCapture(const KxControl* subtree);

private:
  KxModalDialog* ownerDialog_ = nullptr;
  KxControl* listener_ = nullptr;
  KxControl* savedFocus_ = nullptr;
  KxControl* innerCaptured_ = nullptr;
};
