#pragma once

#include <driver/toolkit/button.h>

// A button with a tick box. A click only notifies (onCheckBoxChanged); the receiver sets
// the new state with setChecked.
class KxCheckBox : public KxButton {
public:
  KxCheckBox(std::int32_t textId, const KxRect& rect) : KxButton(textId, rect, false, false) {}
  explicit KxCheckBox(const KxDescriptionReader& in) : KxButton(in) {}

  void paint(KxPainter& painter) override;
  std::int32_t kindCode() const override { return kKindCheckBox; }
  void clicked() override { onCheckBoxChanged(this); }
};
