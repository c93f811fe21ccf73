/*
 * Writes and reads the designer data in one fixed field order, so read must mirror write field for
 * field.
 */
#include <driver/toolkit/design_info.h>

void KxDesignInfo::write(KxByteBuffer& out) const {
  out.writeFlag(generate);
  out.writeString(className);
  out.writeString(sourceFile);
  out.writeString(headerFile);
  out.writeString(name);
}

void KxDesignInfo::read(KxByteBuffer& in) {
  generate = in.readFlag();
  in.readString(className);
  in.readString(sourceFile);
  in.readString(headerFile);
  in.readString(name);
}
