#pragma once

#include <driver/toolkit/button.h>

// A button with a round mark. A click only notifies (onRadioSelected); the receiver sets
// the states of the group, which the toolkit does not know.
class KxRadioButton : public KxButton {
public:
  KxRadioButton(std::int32_t textId, const KxRect& rect) : KxButton(textId, rect, false, false) {}
  explicit KxRadioButton(const KxDescriptionReader& in) : KxButton(in) {}

  void paint(KxPainter& painter) override;
  std::int32_t kindCode() const override { return kKindRadioButton; }
  void clicked() override { onRadioSelected(this); }
};
