#pragma once

#include <driver/toolkit/control.h>

#include <cstdint>

class KxResourceStore;

// A push button, and the base of check boxes, radio buttons and arrow buttons. `latched`
// is the check state; `shown` is what is drawn, the opposite of `latched` while a press
// by mouse or space bar is in progress.
class KxButton : public KxControl {
public:
  KxButton(std::int32_t textId, const KxRect& rect, bool isDefault, bool isCancel);
  explicit KxButton(const KxDescriptionReader& in);

  void writeDescription(KxByteBuffer& out) const override;
  bool acceptsFocus() const override { return true; }
  void paint(KxPainter& painter) override;
  bool onChar(std::int32_t ch, bool shift, bool ctrl, bool alt) override;
  bool onKeyUp(std::int32_t key, bool shift, bool ctrl, bool alt) override;
  bool onMouseMove(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  bool onMouseDown(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  bool onMouseUp(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  std::int32_t kindCode() const override { return kKindButton; }
  void cancelInteraction() override;

  // A default or cancel button ends its dialog with its id; any other raises event 3.
  virtual void clicked();
  virtual bool isChecked() const { return latched_; }
  // Sets the check state without a notification, ending a press in progress.
  virtual void setChecked(bool flag);

  bool isDefault() const { return isDefault_; }
  bool isCancel() const { return isCancel_; }
  bool isShownPressed() const { return shown_ != latched_; }
  bool shown() const { return shown_; }

protected:
  // The face, bevel and focus mark; answers the inner area, moved by the press.
  KxRect paintFace(KxPainter& painter, const KxResourceStore& resources);
  // Check box and radio button: face, label area with the focus mark, and the square box
  // at the left. Answers the box.
  KxRect paintCheckFrame(KxPainter& painter, const KxResourceStore& resources);
  // The label right of the box.
  void paintCheckLabel(KxPainter& painter, const KxResourceStore& resources, const KxRect& box);

private:
  bool holdsCapture() { return capturedControl() == this; }
  void setShown(bool flag);
  void showPressed() { setShown(!latched_); }
  void restore() { setShown(latched_); }

  bool isDefault_ = false;
  bool isCancel_ = false;
  bool latched_ = false;
  bool shown_ = false;
};
