/*
 * Prints a loaded store as text: the image size, every palette entry, the dialog records, then the
 * strings and bitmaps in the order of their sorted lists. Numbers are right-aligned with padded,
 * and string texts are written in the source's quoting by quotedText, so a printed text can be
 * pasted back into a source line.
 */
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/dialog_record.h>
#include <driver/resources/resource_store.h>
#include <driver/resources/string_resource.h>
#include <tools/kxrc/store_dump.h>

#include <string>

namespace {

// A number wider than width comes back whole: padded(7, 3) gives "  7", while padded(1234, 3)
// gives "1234".
std::string padded(unsigned value, std::size_t width) {
  const std::string digits = std::to_string(value);
  return std::string(digits.size() < width ? width - digits.size() : 0, ' ') + digits;
}

std::string hexEscape(unsigned char byte) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
}

} // namespace

// The escapes match those LineReader decodes, so a printed text reads back as the same bytes.
// Control bytes other than newline and tab, and every byte above 0x7E, become \xHH; a carriage
// return, for example, becomes \x0D.
std::string quotedText(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte > 0x7E) {
      out += hexEscape(byte);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void dumpStore(const KxResourceStore& store, std::ostream& out) {
  out << "image: " << store.imageLength() << " bytes\n";
  out << "palette:\n";
  for (std::int32_t i = 0; i < KxResourceStore::kPaletteSize; ++i) {
    const KxColour colour = store.colour(i);
    out << "  " << padded(static_cast<unsigned>(i), 2) << "  " << padded(colour.red(), 3) << ' '
        << padded(colour.green(), 3) << ' ' << padded(colour.blue(), 3) << '\n';
  }
  out << "dialog records: " << store.dialogCount() << '\n';
  for (std::int32_t i = 0; i < store.dialogCount(); ++i) {
    const auto* record = static_cast<const KxDialogRecord*>(store.dialogRecords().at(i));
    out << "  id " << record->id << ", kind " << record->kind << ", at byte " << record->offset << '\n';
  }
  const KxSortedList& strings = store.strings();
  out << "strings: " << strings.count() << '\n';
  for (std::int32_t i = 0; i < strings.count(); ++i) {
    const auto* resource = static_cast<const KxStringResource*>(strings.at(i));
    // Ids are padded to ten columns, the width of the largest 32-bit id.
    out << "  " << padded(resource->id(), 10) << "  " << resource->name().text() << "  "
        << quotedText(resource->text().text()) << '\n';
  }
  const KxSortedList& bitmaps = store.bitmaps();
  out << "bitmaps: " << bitmaps.count() << '\n';
  for (std::int32_t i = 0; i < bitmaps.count(); ++i) {
    const auto* resource = static_cast<const KxBitmapResource*>(bitmaps.at(i));
    out << "  " << padded(resource->id(), 10) << "  " << resource->name().text() << "  " << resource->width()
        << " x " << resource->height() << '\n';
  }
}
