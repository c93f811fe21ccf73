#pragma once

#include <driver/toolkit/colour.h>
#include <driver/toolkit/control.h>

// A label. Its area is not filled: the dialog's erase paints the face behind it.
class KxStaticText : public KxControl {
public:
  KxStaticText(std::int32_t textId, const KxRect& rect) : KxControl(textId, rect) {}
  explicit KxStaticText(const KxDescriptionReader& in);

  void writeDescription(KxByteBuffer& out) const override;
  void paint(KxPainter& painter) override;
  std::int32_t kindCode() const override { return kKindStaticText; }

  // Alignments as drawText takes them: vertical 0 bottom, 1 centre, 2 top; horizontal
  // 0 left, 1 centre, 2 right.
  std::int32_t verticalAlign() const { return verticalAlign_; }
  std::int32_t horizontalAlign() const { return horizontalAlign_; }
  bool isMultiLine() const { return multiLine_; }
  const KxColour& textColour() const { return textColour_; }
  bool hasTextColour() const { return hasTextColour_; }
  void setVerticalAlign(std::int32_t align);
  void setHorizontalAlign(std::int32_t align);
  void setMultiLine(bool flag);
  void setTextColour(const KxColour& colour);

private:
  std::int32_t verticalAlign_ = 1;
  std::int32_t horizontalAlign_ = 0;
  bool multiLine_ = true;
  KxColour textColour_;
  bool hasTextColour_ = false;
};
