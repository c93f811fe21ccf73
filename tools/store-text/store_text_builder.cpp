#include <driver/resources/bitmap_resource.h>
#include <driver/resources/resource_compiler.h>
#include <driver/resources/string_resource.h>
#include <driver/toolkit/control.h>
#include <tools/store-text/store_text_builder.h>

#include <cstring>
#include <string>

// The dialogs belong to the caller: the list only lets them go.
StoreTextBuilder::~StoreTextBuilder() { dialogs_.removeAll(); }

void StoreTextBuilder::setColour(std::int32_t index, const KxColour& colour) {
  store_.setColour(index, colour);
}

void StoreTextBuilder::addString(std::uint32_t id, const KxString& displayName, const KxString& text) {
  if (KxStringResource* resource = store_.addString(displayName, id)) {
    resource->setText(text);
  }
}

void StoreTextBuilder::addBitmap(std::uint32_t id, const KxString& displayName, std::int32_t width,
                                 std::int32_t height, const std::uint8_t* pixels) {
  KxBitmapResource* resource = store_.addBitmap(displayName, id);
  if (resource != nullptr && resource->setSize(width, height)) {
    std::memcpy(resource->pixels(), pixels,
                static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  }
}

void StoreTextBuilder::addDialog(KxControl& dialog) { dialogs_.add(&dialog); }

KxByteBuffer StoreTextBuilder::image() const {
  KxByteBuffer image;
  std::string header;
  buildStoreImage(store_, dialogs_, image, header);
  image.resize(image.length());
  return image;
}

KxByteBuffer StoreTextBuilder::text() const {
  KxByteBuffer plain = image();
  return storeTextOf(plain);
}
