// Arbitrary requests to the simulated kernel driver, with arbitrary sizes and contents, on
// devices with and without controllers and mixer: whatever the caller passes, devsim reads
// and writes only inside the buffers it was given. Each step of the input picks a device, a
// handle, a request and an output size, and fills the buffers from the input. Streams run
// only on the fuzzer's own block, in stepped mode.
//
// The devices are plugged once for the process; every input finds them as if just plugged
// in (unplugged and plugged back, which restores their state and ends every handle and
// stream of the earlier input) and opens its own handles.
#include <abi/kernel.h>
#include <devsim/include/devsim.h>
#include <devsim/include/devsim_c.h>

#include "fuzz_input.h"
#include "guarded_buffer.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::uint32_t kCodes[] = {
    kernel::kRequestManufacturerName, kernel::kRequestProductName,    kernel::kRequestClass,
    kernel::kRequestDescriptors,      kernel::kRequestGetFormat,      kernel::kRequestSetTransferLength,
    kernel::kRequestSetFormat,        kernel::kRequestStream,         kernel::kRequestInterfaceVersion,
    kernel::kRequestGetClockSource,   kernel::kRequestSetClockSource, kernel::kRequestMmeMode,
    kernel::kRequestWriteMixerState,  kernel::kRequestReadMixerState, 0x220010,
};
const char* const kProfiles[] = {"orin-unit4", "pyxis-1", "mixer", "eight-channel"};
// Output sizes reach beyond the largest block: three times the largest 16-bit value.
constexpr std::size_t kMostOut = 3 * 0xFFFF;
constexpr std::size_t kMostIn = 0xFF;

struct Device {
  devsim::DeviceId id = 0;
  std::string path;
};

struct Opened {
  HANDLE control;
  HANDLE streaming;
};

std::vector<Device>& devices() {
  static std::vector<Device> plugged;
  return plugged;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  devsim::reset();
  devsim::setClockMode(devsim::ClockMode::Stepped);
  for (const char* profile : kProfiles) {
    const devsim::DeviceId id = devsim::plug(profile);
    devices().push_back({id, devsim::device(id)->devicePath});
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto block = std::make_unique<kernel::StreamBlock>();
  static GuardedBuffer in(kMostIn);
  static GuardedBuffer out(kMostOut);
  const kernel::KernelAccess& kernelCalls = *devsimKernelAccess();
  std::memset(block.get(), 0, sizeof *block);
  std::vector<Opened> opened;
  for (const Device& device : devices()) {
    devsim::unplug(device.id);
    devsim::replug(device.id);
    opened.push_back(
        {kernelCalls.open(device.path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0),
         kernelCalls.open((device.path + "\\IO").c_str(), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                          0)});
  }

  FuzzInput input(data, size);
  while (!input.done()) {
    const Opened& device = opened[input.byte() % opened.size()];
    const std::uint8_t pick = input.byte();
    const std::uint32_t code = kCodes[pick % std::size(kCodes)];
    const bool streaming = (pick & 0x80) != 0;
    const DWORD outSize = input.half() * 3;
    const DWORD inSize = input.byte();
    std::uint8_t* inBytes = in.take(inSize);
    std::uint8_t* outBytes = out.take(outSize);
    input.fill(inBytes, inSize);
    if (outBytes != nullptr) {
      std::memset(outBytes, 0, outSize);
      input.fill(outBytes, std::min<std::size_t>(outSize, 64));
    }
    if (code == kernel::kRequestStream && outSize >= sizeof(kernel::StreamStartRequest)) {
      kernel::StreamStartRequest request{};
      request.start = outBytes[0] & 1;
      request.blockAddress = request.start ? reinterpret_cast<std::uintptr_t>(block.get()) : 0;
      std::memcpy(outBytes, &request, sizeof request); // the kernel trusts the address it is given
    }
    DWORD returned = 0;
    kernelCalls.ioControl(streaming ? device.streaming : device.control, code, inBytes, inSize, outBytes,
                          outSize, &returned);
    if (returned > outSize) {
      __builtin_trap();
    }
    devsim::advance(input.byte() % 8);
  }
  for (const Opened& device : opened) {
    kernelCalls.close(device.streaming);
    kernelCalls.close(device.control);
  }
  return 0;
}
