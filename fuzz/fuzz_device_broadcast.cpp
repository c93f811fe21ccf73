// The device manager's window procedure under arbitrary device-change broadcasts: any event
// code, with no record or a record of any bytes (as long as it holds what its header
// claims), naming any device node or one of the simulated devices. The input's first byte
// says how many of two simulated devices are plugged in when it begins; then each of at most
// kMostSteps steps either sends one broadcast to the manager's window or unplugs or replugs a
// device (which makes the system broadcast too). After every step the manager has a current
// device exactly when it lists any, and only the query for removal is ever denied.
//
// The driver and the devices are made once for the process. Each input begins from the same
// state for its first byte, reached from where the previous input left off with as few
// plugs as it takes: the first devices of the pool plugged in and listed in pool order, the
// rest unplugged. The devices' profiles carry the transfer length the driver asks for, so a
// device the manager has listed for a while is in the state of one plugged in just now.
#include <devsim/include/devsim.h>
#include <driver/device/device_manager.h>
#include <driver/device/usb_audio_device.h>
#include <winapi/include/emu/user32_control.h>

#include "driver_fuzz.h"
#include "fuzz_input.h"
#include "fuzz_system.h"
#include "short_allocation_stacks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr WPARAM kEvents[] = {
    DBT_DEVNODES_CHANGED,        DBT_QUERYCHANGECONFIG,   DBT_CONFIGCHANGED,
    DBT_CONFIGCHANGECANCELED,    DBT_DEVICEARRIVAL,       DBT_DEVICEQUERYREMOVE,
    DBT_DEVICEQUERYREMOVEFAILED, DBT_DEVICEREMOVEPENDING, DBT_DEVICEREMOVECOMPLETE,
    DBT_DEVICETYPESPECIFIC,      DBT_CUSTOMEVENT,         DBT_USERDEFINED,
};
const char* const kProfiles[] = {"generic", "outputs-only"};
// What the driver sets on a device that becomes current when it was made without one.
constexpr std::uint32_t kDriverTransferMs = 5;

std::vector<devsim::DeviceId>& pool() {
  static std::vector<devsim::DeviceId> devices;
  return devices;
}

bool present(devsim::DeviceId id) {
  const auto info = devsim::device(id);
  return info && info->present;
}

// The state an input with `count` devices begins from, whatever the previous input left.
void settle(KxDeviceManager& manager, std::size_t count) {
  std::size_t kept = 0;
  while (kept < count && kept < static_cast<std::size_t>(manager.count()) &&
         manager.at(static_cast<std::int32_t>(kept))->instanceId() == pool()[kept] && present(pool()[kept])) {
    ++kept;
  }
  if (kept > 0 && manager.currentDevice() != manager.at(0)) {
    kept = 0;
  }
  for (std::size_t i = kept; i < pool().size(); ++i) {
    devsim::unplug(pool()[i]);
  }
  // Whatever is still listed beyond the kept devices is gone now; the manager looks again
  // only when it lists more than that.
  if (static_cast<std::size_t>(manager.count()) > kept) {
    SendMessageA(manager.window(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  }
  for (std::size_t i = kept; i < count; ++i) {
    devsim::replug(pool()[i]);
  }
}
constexpr std::size_t kNodeOffset = 12;
constexpr std::uint8_t kPlugStep = 0xE0;
constexpr int kMostPlugs = 4;
// Most steps make the manager enumerate, which is most of an input's time. With two devices
// and four plugs, every state the manager can be in is a few steps away; a longer input
// repeats states and only runs slower. The bytes after the last step are not read.
constexpr int kMostSteps = 12;

WPARAM eventOf(FuzzInput& input) {
  const std::uint8_t pick = input.byte();
  if (pick < 0xC0) {
    return kEvents[pick % std::size(kEvents)];
  }
  return pick < 0xE0 ? input.half() : input.word();
}

// A record of at least a header's bytes whose size field claims no more than it holds; the
// device node word, where there is one, may name a plugged device.
std::vector<std::uint8_t> recordOf(FuzzInput& input, const std::vector<devsim::DeviceId>& devices) {
  std::vector<std::uint8_t> record(sizeof(DEV_BROADCAST_HDR) + input.byte());
  input.fill(record.data(), record.size());
  DEV_BROADCAST_HDR header;
  std::memcpy(&header, record.data(), sizeof header);
  header.dbch_size = std::min<DWORD>(header.dbch_size, static_cast<DWORD>(record.size()));
  std::memcpy(record.data(), &header, sizeof header);
  const std::uint8_t node = input.byte();
  if (node < devices.size() && record.size() >= kNodeOffset + sizeof(DWORD)) {
    const DWORD id = devices[node];
    std::memcpy(record.data() + kNodeOffset, &id, sizeof id);
  }
  return record;
}

void broadcast(FuzzInput& input, HWND window, const std::vector<devsim::DeviceId>& devices) {
  const WPARAM event = eventOf(input);
  const bool withRecord = input.byte() % 4 != 0;
  std::vector<std::uint8_t> record;
  if (withRecord) {
    record = recordOf(input, devices);
  }
  const LRESULT answer =
      SendMessageA(window, WM_DEVICECHANGE, event, withRecord ? reinterpret_cast<LPARAM>(record.data()) : 0);
  check(answer != BROADCAST_QUERY_DENY || event == DBT_DEVICEQUERYREMOVE);
}

void plugOrUnplug(FuzzInput& input, const std::vector<devsim::DeviceId>& devices) {
  if (devices.empty()) {
    return;
  }
  const devsim::DeviceId id = devices[input.byte() % devices.size()];
  const auto info = devsim::device(id);
  if (info && info->present) {
    devsim::unplug(id);
  } else {
    devsim::replug(id);
  }
}

} // namespace

// Closing a device pauses around the stop request; here the pauses pass at once, or every
// input that removes a device would take more than half a second. This replaces the
// emulated system's Sleep for the whole process.
extern "C" void WINAPI Sleep(DWORD) {}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  useFreshSystemRoot();
  devsim::reset();
  devsim::setClockMode(devsim::ClockMode::Stepped);
  for (const char* name : kProfiles) {
    devsim::Profile profile = *devsim::findProfile(name);
    profile.transferMs = kDriverTransferMs;
    devsim::defineProfile(profile);
    pool().push_back(devsim::plug(name));
    devsim::unplug(pool().back());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static AsioDriver* const driver = startDriver();
  check(driver != nullptr && driver->deviceManager() != nullptr);
  KxDeviceManager& manager = *driver->deviceManager();
  check(manager.window() != nullptr);
  FuzzInput input(data, size);
  const std::size_t count = input.byte() % (pool().size() + 1);
  settle(manager, count);
  check(manager.count() == static_cast<std::int32_t>(count));
  const std::vector<devsim::DeviceId> devices(pool().begin(),
                                              pool().begin() + static_cast<std::ptrdiff_t>(count));

  int plugs = 0;
  for (int step = 0; step < kMostSteps && !input.done(); ++step) {
    // One step in eight plugs or unplugs, a few times an input at most: each plug makes the
    // driver a new device object. Zero bytes, common in inputs, are broadcasts.
    if (input.byte() >= kPlugStep && plugs < kMostPlugs) {
      ++plugs;
      plugOrUnplug(input, devices);
    } else {
      broadcast(input, manager.window(), devices);
    }
    check((manager.currentDevice() == nullptr) == (manager.count() == 0));
    check(manager.count() <= static_cast<std::int32_t>(devices.size()));
  }
  // Back to where this input began, so that an input leaves as many devices as it found.
  settle(manager, count);
  // The system keeps a record of every message box (a format change asks for a reload).
  kxemu::resetMessageBoxes();
  return 0;
}
