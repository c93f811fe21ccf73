/*
 * Rebuilds the user interface resources from the compiled store text. load decodes and LZW-expands
 * the text into an image the store owns, and readImage walks that image in a fixed order: palette,
 * dialog records, string table, bitmap table. Strings and bitmaps become resource objects in lists
 * sorted by id, and lookups find them through a probe resource with the wanted id. Dialogs are
 * kept only as offsets into the image, and createDialog builds a control from one of them on
 * demand, so the image must outlive its records.
 */
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/dialog_record.h>
#include <driver/resources/resource_store.h>
#include <driver/resources/string_resource.h>
#include <driver/toolkit/control_factory.h>
#include <kxtools/inc/kxlzw.h>

#include <cstring>
#include <new>

namespace {

const KxColour kDefaultPalette[KxResourceStore::kPaletteSize] = {
    {192, 192, 192}, // face and background
    {255, 255, 255}, // light bevel edge, white fields
    {64, 64, 64},    // dark bevel edge, outlines
    {0, 0, 0},       // text and symbols
    {128, 128, 128}, // disabled text and symbols
    {0, 0, 128},     // highlight
    {128, 128, 128}, // slider thumb at rest, scroll bar track
    {255, 255, 255}, // highlighted text
    {192, 192, 192}, // not used
    {64, 64, 192},   // focus rectangle
    {0, 0, 0},       // not used
    {64, 64, 64},    // slider groove, inner top-left
    {128, 128, 128}, // slider groove, outer top-left
    {192, 192, 192}, // slider groove, inner bottom-right
    {255, 255, 255}, // slider groove, outer bottom-right
};

// Smallest record that holds a kind code and an id after its size.
constexpr std::uint32_t kShortestRecord = 8;

} // namespace

KxResourceStore::KxResourceStore() {
  clear();
  // clear does not touch the palette, so the defaults are filled in separately here.
  resetPalette();
}

KxResourceStore::~KxResourceStore() { clear(); }

void KxResourceStore::clear() {
  image_.reset();
  imageLength_ = 0;
  nextId_ = 1;
  dialogRecords_.deleteAll();
  strings_.deleteAll();
  bitmaps_.deleteAll();
}

void KxResourceStore::resetPalette() {
  for (std::int32_t i = 0; i < kPaletteSize; ++i) {
    palette_[static_cast<std::size_t>(i)] = kDefaultPalette[i];
  }
}

bool KxResourceStore::load(KxByteBuffer& text) {
  clear();
  resetPalette();
  // The text is what was written into the buffer; bytes past that are growth, not text.
  KxByteBuffer written(text.data(), text.length());
  KxByteBuffer code;
  code.decodeText(written);
  KxByteBuffer expanded;
  KxLzw lzw;
  lzw.expand(code, expanded);

  const std::int32_t length = expanded.length();
  // Only a non-empty expansion is copied. Otherwise image_ stays null and the length stays 0, as
  // clear left them.
  if (length > 0) {
    image_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length)]);
    if (image_ == nullptr) {
      // When the allocation fails, the store is left cleared, with the default palette.
      return false;
    }
    std::memcpy(image_.get(), expanded.data(), static_cast<std::size_t>(length));
    imageLength_ = length;
  }
  readImage();
  return true;
}

void KxResourceStore::readImage() {
  KxByteBuffer in(image_.get(), imageLength_);
  readPalette(in);
  readDialogRecords(in);
  // The prototypes only supply clone(), so each table yields objects of its own class. Their empty
  // name and id 0 are overwritten by readRecord.
  KxStringResource stringPrototype(KxString(), 0);
  loadTable(stringPrototype, in, strings_);
  KxBitmapResource bitmapPrototype(KxString(), 0);
  loadTable(bitmapPrototype, in, bitmaps_);
}

void KxResourceStore::readPalette(KxByteBuffer& in) {
  for (auto& entry : palette_) {
    if (in.remaining() < 3) {
      return; // entries the image does not reach keep their defaults
    }
    entry.read(in);
  }
}

void KxResourceStore::readDialogRecords(KxByteBuffer& in) {
  const std::uint32_t count = in.readUInt32();
  for (std::uint32_t i = 0; i < count && !in.atEnd(); ++i) {
    const std::uint32_t size = in.readUInt32();
    // start is the position just after the size field. It is the offset a dialog record keeps, and
    // createDialog begins reading there, at the kind code.
    const auto start = static_cast<std::int32_t>(in.readPosition());
    // Records of 8 bytes or less are not registered; they are only skipped.
    if (size > kShortestRecord) {
      const std::int32_t kind = in.readInt32();
      // Only kinds 1 to kKindModalDialog become dialog records. Any other kind is skipped by its
      // size.
      if (kind >= 1 && kind <= kKindModalDialog) {
        const std::int32_t id = in.readInt32();
        auto* record = new (std::nothrow) KxDialogRecord(start, id, kind);
        // A record the list refuses is deleted here, and a failed allocation just leaves that
        // dialog out.
        if (record != nullptr && !dialogRecords_.add(record)) {
          delete record;
        }
      }
    }
    // Every record is skipped whole by its size, whatever it holds.
    const std::int64_t next = std::int64_t{start} + size;
    // The reader seeks to an absolute position, capped at the capacity, so it lands on the next
    // record even when the payload was not read or the size runs past the end. Example: start 4
    // and size 100 lead to 104. The 64-bit sum keeps start + size from overflowing.
    in.rewind();
    in.skip(next < in.capacity() ? static_cast<std::int32_t>(next) : in.capacity());
  }
}

void KxResourceStore::loadTable(const KxResource& prototype, KxByteBuffer& in, KxSortedList& target) {
  KxByteBuffer table;
  // Each entry is read as its own nested buffer, so readRecord cannot run past one entry into the
  // next.
  in.readBuffer(table);
  table.rewind();
  while (!table.atEnd()) {
    KxByteBuffer entry;
    table.readBuffer(entry);
    entry.rewind();
    if (entry.atEnd()) {
      continue;
    }
    KxResource* resource = prototype.clone();
    if (resource == nullptr) {
      continue;
    }
    resource->readRecord(entry);
    // Entries are added unsorted and sorted once at the end, rather than each being placed in
    // order as it is read.
    if (!target.addUnsorted(resource)) {
      delete resource;
    }
  }
  target.sort();
  if (target.count() > 0) {
    // After sorting, the last entry has the highest id. nextId only moves up, so after both tables
    // it is one past the highest id in either of them.
    const std::uint32_t highest = static_cast<const KxResource*>(target.at(target.count() - 1))->id();
    if (highest >= nextId_) {
      nextId_ = highest + 1;
    }
  }
}

KxColour KxResourceStore::colour(std::int32_t index) const {
  return palette_[static_cast<std::size_t>(index >= 0 && index < kPaletteSize ? index : 0)];
}

KxResource* KxResourceStore::findResource(const KxSortedList& table, const KxResource& probe) const {
  return static_cast<KxResource*>(table.find(&probe));
}

bool KxResourceStore::findString(std::uint32_t id, KxString& text) const {
  const KxStringResource probe(KxString(), id);
  const auto* found = static_cast<const KxStringResource*>(findResource(strings_, probe));
  // A miss still overwrites text, with the empty string.
  text = found != nullptr ? found->text() : KxString::empty();
  return found != nullptr;
}

KxBitmapResource* KxResourceStore::findBitmap(std::uint32_t id) const {
  const KxBitmapResource probe(KxString(), id);
  return static_cast<KxBitmapResource*>(findResource(bitmaps_, probe));
}

KxControl* KxResourceStore::createDialog(std::int32_t id, HWND owner) {
  for (std::int32_t i = 0; i < dialogRecords_.count(); ++i) {
    const auto* record = static_cast<const KxDialogRecord*>(dialogRecords_.at(i));
    if (record->id == id) {
      // The factory is handed the rest of the image from the record's offset onward, not just that
      // one record.
      KxByteBuffer description(image_.get() + record->offset, imageLength_ - record->offset);
      return createFromDescription(this, description, owner);
    }
  }
  return nullptr;
}

std::int32_t KxResourceStore::dialogId(std::int32_t index) const {
  const auto* record = static_cast<const KxDialogRecord*>(dialogRecords_.at(index));
  return record != nullptr ? record->id : 0;
}
