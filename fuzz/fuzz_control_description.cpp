// Control descriptions on arbitrary bytes: whatever the factory builds from them writes a
// description that reads back to a control writing the very same bytes.
#include <driver/toolkit/control_factory.h>
#include <driver/toolkit/modal_dialog.h>

#include "fuzz_system.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::vector<std::uint8_t> describe(const KxControl& control) {
  KxByteBuffer out;
  control.writeDescription(out);
  return std::vector<std::uint8_t>(out.data(), out.data() + out.length());
}

std::unique_ptr<KxControl> create(std::vector<std::uint8_t>& bytes) {
  KxByteBuffer in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  // Without a store: dialogs are read but get no window.
  return std::unique_ptr<KxControl>(createFromDescription(nullptr, in, KxModalDialog::kNoOwner));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  useFreshSystemRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  std::unique_ptr<KxControl> first = create(bytes);
  if (first == nullptr) {
    return 0;
  }
  std::vector<std::uint8_t> written = describe(*first);
  std::unique_ptr<KxControl> second = create(written);
  check(second != nullptr);
  check(second->kindCode() == first->kindCode());
  check(describe(*second) == written);
  return 0;
}
