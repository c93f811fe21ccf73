#pragma once

#include <driver/toolkit/button.h>

// The small button with a triangle that scroll bars and list boxes build for themselves.
// It never takes the focus and cannot be read back from a description.
class KxArrowButton : public KxButton {
public:
  enum Direction : std::int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

  KxArrowButton(const KxRect& rect, std::int32_t direction)
      : KxButton(0, rect, false, false), direction_(direction) {}

  // The base description only.
  void writeDescription(KxByteBuffer& out) const override { KxControl::writeDescription(out); }
  bool acceptsFocus() const override { return false; }
  void paint(KxPainter& painter) override;
  std::int32_t kindCode() const override { return kKindArrowButton; }

  std::int32_t direction() const { return direction_; }
  void setDirection(std::int32_t direction);

private:
  std::int32_t direction_;
};
