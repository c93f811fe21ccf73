// The resource store on outside data: arbitrary store texts, and arbitrary store images
// put into text form here, so the image reader sees every shape of table and record.
// With the mode's second bit, dialogs the images describe are also built (with windows on
// the emulated system) and written back.
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/resource_store.h>
#include <driver/toolkit/control.h>
#include <driver/toolkit/modal_dialog.h>
#include <kxtools/inc/kxlzw.h>
#include <winapi/include/emu/user32_control.h>

#include "fuzz_input.h"
#include "fuzz_system.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

KxByteBuffer textOfImage(const std::uint8_t* data, std::int32_t size) {
  KxByteBuffer image(size);
  image.write(data, size);
  KxByteBuffer code;
  KxLzw().compress(image, code);
  code.resize(code.length());
  KxByteBuffer text;
  text.encodeText(code);
  return text;
}

// At most this many of the described dialogs are built per input.
constexpr std::int32_t kDialogsBuilt = 3;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  useFreshSystemRoot();
  // A described dialog may be thousands of pixels a side; nothing here looks at its pixels,
  // and filling them white would take most of each input's time.
  kxemu::setLargestSurface(16);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t mode = in.byte();
  const bool asImage = (mode & 1) != 0;
  const bool buildDialogs = (mode & 2) != 0;
  const auto restSize = static_cast<std::int32_t>(in.restSize());
  std::vector<std::uint8_t> rest(in.rest(), in.rest() + restSize);
  KxByteBuffer text = asImage ? textOfImage(rest.data(), restSize) : KxByteBuffer();
  if (!asImage) {
    text.write(rest.data(), restSize);
  }

  KxResourceStore store;
  check(store.load(text));
  check(store.imageLength() >= 0);
  for (std::int32_t i = 0; i < 16; ++i) {
    store.colour(i);
  }
  for (std::int32_t i = 0; i < store.strings().count(); ++i) {
    const auto* resource = static_cast<const KxResource*>(store.strings().at(i));
    KxString found;
    check(store.findString(resource->id(), found));
  }
  for (std::int32_t i = 0; i < store.bitmaps().count(); ++i) {
    const auto* bitmap = static_cast<const KxBitmapResource*>(store.bitmaps().at(i));
    check(store.findBitmap(bitmap->id()) != nullptr);
    check((bitmap->pixels() != nullptr) == (bitmap->width() > 0 && bitmap->height() > 0));
  }
  for (std::int32_t i = 0; buildDialogs && i < store.dialogCount() && i < kDialogsBuilt; ++i) {
    std::unique_ptr<KxControl> dialog(store.createDialog(store.dialogId(i), KxModalDialog::kNoOwner));
    if (dialog != nullptr) {
      KxByteBuffer description;
      dialog->writeDescription(description);
    }
  }
  return 0;
}
