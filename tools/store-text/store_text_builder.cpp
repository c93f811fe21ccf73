/*
 * Builds a resource store image and its text form from resources added in code. The palette starts
 * as the colours of a default KxResourceStore and can be changed entry by entry. Strings and
 * bitmaps become heap-allocated resources in two lists, and dialogs are kept as copies of their
 * description bytes. image() writes the palette, then the dialogs with a count and length
 * prefixes, then the string table and the bitmap table. text() LZW-compresses that image and
 * text-encodes it, and neither method changes the builder.
 */
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/resource_store.h>
#include <driver/resources/string_resource.h>
#include <driver/toolkit/control.h>
#include <kxtools/inc/kxlzw.h>
#include <tools/store-text/store_text_builder.h>

#include <cstring>

namespace {

// A table as the store holds it: one nested buffer of one nested buffer per resource.
void writeTable(const KxSortedList& table, KxByteBuffer& image) {
  // Each resource's record is written into its own buffer, so writeBuffer nests it inside entries,
  // and entries is then nested inside the image; records follow the list's index order.
  KxByteBuffer entries;
  for (std::int32_t i = 0; i < table.count(); ++i) {
    KxByteBuffer record;
    static_cast<const KxResource*>(table.at(i))->writeRecord(record);
    entries.writeBuffer(record);
  }
  image.writeBuffer(entries);
}

// Sets the buffer's size to its length, which gives image() and text() the length-equals-capacity
// their declarations state.
void trim(KxByteBuffer& buffer) { buffer.resize(buffer.length()); }

} // namespace

StoreTextBuilder::StoreTextBuilder() {
  const KxResourceStore defaults;
  for (std::int32_t i = 0; i < KxResourceStore::kPaletteSize; ++i) {
    palette_[static_cast<std::size_t>(i)] = defaults.colour(i);
  }
}

void StoreTextBuilder::setColour(std::int32_t index, const KxColour& colour) {
  // at() throws std::out_of_range for an index outside 0..14 instead of writing past the palette.
  palette_.at(static_cast<std::size_t>(index)) = colour;
}

void StoreTextBuilder::addString(std::uint32_t id, const KxString& displayName, const KxString& text) {
  auto* resource = new KxStringResource(displayName, id);
  resource->setText(text);
  strings_.add(resource);
}

void StoreTextBuilder::addBitmap(std::uint32_t id, const KxString& displayName, std::int32_t width,
                                 std::int32_t height, const std::uint8_t* pixels) {
  auto* resource = new KxBitmapResource(displayName, id);
  // When setSize refuses the size, no pixels are copied, but the resource is still added.
  // Otherwise width*height*4 bytes are read from pixels, so 2 x 3 reads 24 bytes.
  if (resource->setSize(width, height)) {
    std::memcpy(resource->pixels(), pixels,
                static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  }
  bitmaps_.add(resource);
}

void StoreTextBuilder::addDialog(const KxControl& dialog) {
  KxByteBuffer description;
  dialog.writeDescription(description);
  // The bytes are copied out of the local buffer, so the dialog need not outlive the call.
  dialogs_.emplace_back(description.data(), description.data() + description.length());
}

KxByteBuffer StoreTextBuilder::image() const {
  KxByteBuffer image;
  for (const KxColour& colour : palette_) {
    colour.write(image);
  }
  // Each dialog is laid out as a 32-bit length and then its bytes, after one 32-bit count of
  // dialogs.
  image.writeUInt32(static_cast<std::uint32_t>(dialogs_.size()));
  for (const auto& description : dialogs_) {
    image.writeUInt32(static_cast<std::uint32_t>(description.size()));
    image.write(description.data(), static_cast<std::int32_t>(description.size()));
  }
  writeTable(strings_, image);
  writeTable(bitmaps_, image);
  trim(image);
  return image;
}

KxByteBuffer StoreTextBuilder::text() const {
  KxByteBuffer plain = image();
  KxByteBuffer code;
  // Compression writes to a fresh buffer and encoding to a third, so the image built from the
  // builder is never changed in place.
  KxLzw().compress(plain, code);
  trim(code);
  KxByteBuffer text;
  text.encodeText(code);
  trim(text);
  return text;
}
