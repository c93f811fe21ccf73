/*
 * Holds what every resource shares: an ordering by id for sorted lists, turning a display name
 * into a prefixed identifier, and the record layout whose payload each subclass reads and writes.
 */
#include <driver/resources/resource.h>

std::int32_t KxResource::compareTo(const KxObject& other) const {
  const std::uint32_t otherId = static_cast<const KxResource&>(other).id_;
  return id_ < otherId ? -1 : (id_ > otherId ? 1 : 0);
}

KxString KxResource::normaliseName(const KxString& displayName) const {
  KxString name(displayName);
  name.trim();
  name.replaceAll(KxString(" "), KxString("_"));
  if (name.isEmpty()) {
    // An empty name becomes the decimal id, so a string with id 7 is named IDS_7.
    name.format("%u", static_cast<unsigned>(id_));
  }
  name.foldUpper();
  const KxString prefix(namePrefix());
  // A name that already starts with the prefix keeps a single copy of it. "ids ok" becomes
  // "ids_ok", then "IDS_OK", and is returned as it is rather than as IDS_IDS_OK.
  if (name.left(prefix.length()) == prefix) {
    return name;
  }
  KxString prefixed(prefix);
  prefixed.append(name);
  return prefixed;
}

void KxResource::readRecord(KxByteBuffer& in) {
  in.readString(name_);
  id_ = in.readUInt32();
  readPayload(in);
}

void KxResource::writeRecord(KxByteBuffer& out) const {
  out.writeString(name_);
  out.writeUInt32(id_);
  writePayload(out);
}
