#pragma once

#include <driver/toolkit/control.h>

// An etched frame with a caption in its top edge.
class KxGroupBox : public KxControl {
public:
  KxGroupBox(std::int32_t textId, const KxRect& rect) : KxControl(textId, rect) {}
  explicit KxGroupBox(const KxDescriptionReader& in) : KxControl(in) {}

  void paint(KxPainter& painter) override;
  std::int32_t kindCode() const override { return kKindGroupBox; }
};
