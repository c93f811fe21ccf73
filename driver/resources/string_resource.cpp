/*
 * Builds string resources named with their IDS_ identifier and copies them, text included, as the
 * store's table prototype needs.
 */
#include <driver/resources/string_resource.h>

#include <new>

KxStringResource::KxStringResource(const KxString& displayName, std::uint32_t id) : KxResource(id) {
  setName(normaliseName(displayName));
}

KxResource* KxStringResource::clone() const {
  // The stored name already carries the prefix, so passing it through the constructor's
  // normaliseName again returns it unchanged.
  auto* copy = new (std::nothrow) KxStringResource(name(), id());
  if (copy != nullptr) {
    copy->text_ = text_;
  }
  return copy;
}
