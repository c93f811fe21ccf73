#pragma once

#include <driver/toolkit/colour.h>
#include <kxtools/inc/kxbytebuffer.h>
#include <kxtools/inc/kxlist.h>
#include <kxtools/inc/kxstring.h>
#include <winapi/include/winapi.h>

#include <array>
#include <cstdint>
#include <memory>

class KxBitmapResource;
class KxControl;
class KxResource;

// The user interface's texts, bitmaps, palette and dialog descriptions, rebuilt from the
// store text compiled into the library each time the control panel opens.
//
// Store image (little-endian): 15 palette entries of red, green, blue; a dialog count and
// that many records of a 32-bit size and a control description; the string table and the
// bitmap table, each one nested buffer of one nested buffer per resource (name, id,
// payload). The store text is the image LZW-compressed and then text-encoded.
class KxResourceStore {
public:
  static constexpr std::int32_t kPaletteSize = 15;

  KxResourceStore();
  KxResourceStore(const KxResourceStore&) = delete;
  KxResourceStore& operator=(const KxResourceStore&) = delete;
  virtual ~KxResourceStore();

  // Empties the store: no image, records, strings or bitmaps; nextId 1.
  void clear();
  void resetPalette();
  // Rebuilds the store from the text written into the buffer. An empty or damaged text
  // leaves what could be read, at least an empty store with the default palette.
  bool load(KxByteBuffer& text);

  // Entry 0 for an index outside the palette.
  KxColour colour(std::int32_t index) const;
  // False, with an empty text, when there is no string resource with the id.
  bool findString(std::uint32_t id, KxString& text) const;
  KxBitmapResource* findBitmap(std::uint32_t id) const;
  // Builds the dialog whose description has the control id, from the first such record.
  KxControl* createDialog(std::int32_t id, HWND owner);
  std::int32_t dialogCount() const { return dialogRecords_.count(); }
  // The control id of record i, 0 when there is none.
  std::int32_t dialogId(std::int32_t index) const;

  std::uint32_t nextId() const { return nextId_; }
  const KxSortedList& strings() const { return strings_; }
  const KxSortedList& bitmaps() const { return bitmaps_; }
  const std::uint8_t* image() const { return image_.get(); }
  std::int32_t imageLength() const { return imageLength_; }

private:
  void readImage();
  void readPalette(KxByteBuffer& in);
  void readDialogRecords(KxByteBuffer& in);
  void loadTable(const KxResource& prototype, KxByteBuffer& in, KxSortedList& target);
  KxResource* findResource(const KxSortedList& table, const KxResource& probe) const;

  std::uint32_t nextId_ = 1;
  std::unique_ptr<std::uint8_t[]> image_;
  std::int32_t imageLength_ = 0;
  KxList dialogRecords_;
  std::array<KxColour, kPaletteSize> palette_;
  KxSortedList strings_;
  KxSortedList bitmaps_;
};
