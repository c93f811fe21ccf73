/*
 * Carries the font through descriptions as face, height and four style flags; read takes them back
 * in write's order.
 */
#include <driver/toolkit/font.h>

void KxFont::write(KxByteBuffer& out) const {
  out.writeString(face_);
  out.writeInt32(height_);
  out.writeFlag(bold_);
  out.writeFlag(italic_);
  out.writeFlag(underline_);
  out.writeFlag(strikeout_);
}

void KxFont::read(KxByteBuffer& in) {
  in.readString(face_);
  height_ = in.readInt32();
  bold_ = in.readFlag();
  italic_ = in.readFlag();
  underline_ = in.readFlag();
  strikeout_ = in.readFlag();
}
