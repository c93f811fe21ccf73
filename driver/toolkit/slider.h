#pragma once

#include <driver/toolkit/control.h>

#include <cstdint>

// A fader holding a 16-bit value between a minimum and a maximum: horizontal (minimum at
// the left) when wider than high, else vertical (maximum at the top). The thumb is
// dragged with the mouse or moved by steps with the keys; onSliderChanged reports a new
// value while dragging when live, else once when the drag ends.
class KxSlider : public KxControl {
public:
  KxSlider(const KxRect& rect, std::int16_t minimum, std::int16_t maximum, bool live, std::uint16_t step);
  explicit KxSlider(const KxDescriptionReader& in);

  void writeDescription(KxByteBuffer& out) const override;
  bool acceptsFocus() const override { return true; }
  void paint(KxPainter& painter) override;
  bool onKeyDown(std::int32_t code, bool shift, bool ctrl, bool alt) override;
  bool onMouseMove(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  bool onMouseDown(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  bool onMouseUp(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  std::int32_t kindCode() const override { return kKindSlider; }
  void cancelInteraction() override { invalidate(false); }

  // Refused unless minimum < maximum; the value is brought into the new range.
  void setRange(std::int16_t minimum, std::int16_t maximum);
  // Ignored outside the range; no notification.
  void setValue(std::int16_t value);
  // Ignored when negative as a 16-bit value.
  void setStep(std::uint16_t step);
  void setLive(bool flag) { live_ = flag; }

  std::int16_t value() const { return value_; }
  std::int16_t minimum() const { return minimum_; }
  std::int16_t maximum() const { return maximum_; }
  std::uint16_t step() const { return step_; }
  bool isLive() const { return live_; }
  std::int32_t lastReported() const { return lastReported_; }
  std::int32_t trackStart() const { return trackStart_; }
  const KxRect& thumb() const { return thumb_; }
  bool isHorizontal() const { return bounds().width > bounds().height; }

private:
  bool holdsCapture() { return capturedControl() == this; }
  // Pixel offset of value v along a track of the length: 0 for a range without extent.
  std::int32_t offsetOf(std::int32_t v, std::int32_t length) const;
  std::int16_t clampToRange(std::int32_t v) const;
  void report();

  std::int32_t lastReported_ = 0;
  std::int32_t trackEnd_ = 0;
  std::int32_t trackStart_ = 0;
  KxRect thumb_;
  std::int16_t minimum_ = -1;
  std::int16_t maximum_ = 1;
  std::uint16_t step_ = 0;
  bool live_ = false;
  std::int16_t value_ = 0;
};
