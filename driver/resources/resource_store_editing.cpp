// The editing operations of the store, which only the resource compiler uses.
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/resource_store.h>
#include <driver/resources/string_resource.h>

#include <new>

// Takes ownership of resource in every case. When the insert is refused, the resource is deleted
// and the caller must not use it again.
bool KxResourceStore::insertResource(KxSortedList& table, KxResource* resource) {
  const std::uint32_t id = resource->id();
  // Id 0 is what nextId wraps to once the highest id has been handed out: no ids are left.
  if (id == 0 || findResource(table, *resource) != nullptr || !table.add(resource)) {
    delete resource;
    return false;
  }
  // nextId only moves up. Adding id 10 at nextId 5 makes it 11; adding id 3 leaves it at 5.
  if (id >= nextId_) {
    nextId_ = id + 1;
  }
  return true;
}

KxStringResource* KxResourceStore::addString(const KxString& displayName) {
  // The shared counter gives an id above every id in either table. Once the counter has wrapped to
  // 0, this add fails.
  return addString(displayName, nextId_);
}

KxStringResource* KxResourceStore::addString(const KxString& displayName, std::uint32_t id) {
  auto* resource = new (std::nothrow) KxStringResource(displayName, id);
  // The result is null both when memory runs out and when insertResource refuses; in the second
  // case the resource has already been deleted.
  return resource != nullptr && insertResource(strings_, resource) ? resource : nullptr;
}

KxBitmapResource* KxResourceStore::addBitmap(const KxString& displayName) {
  return addBitmap(displayName, nextId_);
}

KxBitmapResource* KxResourceStore::addBitmap(const KxString& displayName, std::uint32_t id) {
  auto* resource = new (std::nothrow) KxBitmapResource(displayName, id);
  return resource != nullptr && insertResource(bitmaps_, resource) ? resource : nullptr;
}

void KxResourceStore::removeString(KxStringResource* resource) { strings_.removeAndDelete(resource); }

void KxResourceStore::removeBitmap(KxBitmapResource* resource) { bitmaps_.removeAndDelete(resource); }

bool KxResourceStore::setColour(std::int32_t index, const KxColour& colour) {
  // An index outside the palette returns false and leaves the palette unchanged.
  if (index < 0 || index >= kPaletteSize) {
    return false;
  }
  palette_[static_cast<std::size_t>(index)] = colour;
  return true;
}
