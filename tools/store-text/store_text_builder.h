#pragma once

// Composes the text of a resource store in code, for tools, tests and benchmarks that need
// a store without the resource compiler: the store image (palette, dialog descriptions,
// string table, bitmap table), LZW-compressed and text-encoded, as the generated resource
// source of the driver library holds it.
#include <driver/toolkit/colour.h>
#include <kxtools/inc/kxbytebuffer.h>
#include <kxtools/inc/kxlist.h>
#include <kxtools/inc/kxstring.h>

#include <array>
#include <cstdint>
#include <vector>

class KxControl;

class StoreTextBuilder {
public:
  StoreTextBuilder();
  StoreTextBuilder(const StoreTextBuilder&) = delete;
  StoreTextBuilder& operator=(const StoreTextBuilder&) = delete;

  void setColour(std::int32_t index, const KxColour& colour);
  void addString(std::uint32_t id, const KxString& displayName, const KxString& text);
  // pixels: width x height x 4 bytes, blue, green, red, unused, rows bottom-up.
  void addBitmap(std::uint32_t id, const KxString& displayName, std::int32_t width, std::int32_t height,
                 const std::uint8_t* pixels);
  // Stores the dialog's description as one dialog record.
  void addDialog(const KxControl& dialog);

  // The store image, its length equal to its capacity.
  KxByteBuffer image() const;
  // The store text: the image compressed and encoded, its length equal to its capacity.
  KxByteBuffer text() const;

private:
  std::array<KxColour, 15> palette_;
  KxSortedList strings_;
  KxSortedList bitmaps_;
  std::vector<std::vector<std::uint8_t>> dialogs_;
};
