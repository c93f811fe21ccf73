/*
 * Paints a text control using its two alignments and its multi-line setting, and stores both
 * alignments in the description after the base control's fields.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/painter.h>
#include <driver/toolkit/static_text.h>

// The alignments are read in the same order writeDescription writes them; multiLine_ and the text
// colour are not part of the description.
KxStaticText::KxStaticText(const KxDescriptionReader& in) : KxControl(in) {
  verticalAlign_ = in.buffer.readInt32();
  horizontalAlign_ = in.buffer.readInt32();
}

void KxStaticText::writeDescription(KxByteBuffer& out) const {
  KxControl::writeDescription(out);
  out.writeInt32(verticalAlign_);
  out.writeInt32(horizontalAlign_);
}

void KxStaticText::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  painter.setBackColour(resources->colour(0));
  // Once setTextColour has been called, its colour replaces the control's text colour index from
  // then on.
  painter.setTextColour(hasTextColour_ ? textColour_ : resources->colour(textColourIndex()));
  painter.drawText(bounds(), text(), verticalAlign_, horizontalAlign_, multiLine_, true);
}

void KxStaticText::setVerticalAlign(std::int32_t align) {
  if (align != verticalAlign_) {
    verticalAlign_ = align;
    invalidate(true);
  }
}

void KxStaticText::setHorizontalAlign(std::int32_t align) {
  if (align != horizontalAlign_) {
    horizontalAlign_ = align;
    invalidate(true);
  }
}

void KxStaticText::setMultiLine(bool flag) {
  if (flag != multiLine_) {
    multiLine_ = flag;
    invalidate(false);
  }
}

void KxStaticText::setTextColour(const KxColour& colour) {
  textColour_ = colour;
  hasTextColour_ = true;
  invalidate(true);
}
