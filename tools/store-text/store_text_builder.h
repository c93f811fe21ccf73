#pragma once

// Composes the text of a resource store in code, for tools, tests and benchmarks that need
// a store without resource sources: a store filled through its editing operations and
// written as the resource compiler writes it.
#include <driver/resources/resource_store.h>
#include <driver/toolkit/colour.h>
#include <kxtools/inc/kxbytebuffer.h>
#include <kxtools/inc/kxlist.h>
#include <kxtools/inc/kxstring.h>

#include <cstdint>

class KxControl;

class StoreTextBuilder {
public:
  StoreTextBuilder() = default;
  StoreTextBuilder(const StoreTextBuilder&) = delete;
  StoreTextBuilder& operator=(const StoreTextBuilder&) = delete;
  ~StoreTextBuilder();

  void setColour(std::int32_t index, const KxColour& colour);
  void addString(std::uint32_t id, const KxString& displayName, const KxString& text);
  // pixels: width x height x 4 bytes, blue, green, red, unused, rows bottom-up.
  void addBitmap(std::uint32_t id, const KxString& displayName, std::int32_t width, std::int32_t height,
                 const std::uint8_t* pixels);
  // Stores the dialog's description as one dialog record; the dialog must live until the
  // last image() or text().
  void addDialog(KxControl& dialog);

  // The store image, its length equal to its capacity.
  KxByteBuffer image() const;
  // The store text: the image compressed and encoded, its length equal to its capacity.
  KxByteBuffer text() const;

private:
  KxResourceStore store_;
  KxList dialogs_;
};
