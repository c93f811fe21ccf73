/*
 * Writes and reads a colour as three bytes, red, green then blue.
 */
#include <driver/toolkit/colour.h>

void KxColour::write(KxByteBuffer& out) const {
  out.writeByte(red_);
  out.writeByte(green_);
  out.writeByte(blue_);
}

void KxColour::read(KxByteBuffer& in) {
  red_ = in.readByte();
  green_ = in.readByte();
  blue_ = in.readByte();
}
