/*
 * Reaches the device simulator's C calls: on Windows they are looked up in devsim.dll at run time,
 * and elsewhere they are linked directly. The constructor resolves the plug call once and records
 * why it failed, and both plug and available depend on that pointer. streamCounters instead
 * resolves its calls on each use, from the devsim.dll already loaded in the process.
 */
#include "simulator_control.h"

#include <winapi/include/winapi.h>

#if defined(_WIN32)
#include <cstdlib>
#else
#include <devsim/include/devsim_c.h>
#endif

SimulatorControl::SimulatorControl() {
#if defined(_WIN32)
  const HMODULE devsim = LoadLibraryA("devsim.dll");
  if (devsim == nullptr) {
    why_ = "devsim.dll was not found beside the program or on the search path";
    return;
  }
  plug_ = reinterpret_cast<PlugCall>(reinterpret_cast<void (*)()>(GetProcAddress(devsim, "devsim_plug")));
  if (plug_ == nullptr) {
    why_ = "devsim.dll lacks the control calls";
    return;
  }
  // The driver reads this when it first looks for devices.
  _putenv("KX_DEVSIM=1");
#else
  plug_ = &devsim_plug;
#endif
}

bool SimulatorControl::available(std::string& why) const {
  why = why_;
  return plug_ != nullptr;
}

std::uint32_t SimulatorControl::plug(const std::string& profile) {
  // Without the plug call, every profile reads as unknown, with id 0.
  return plug_ != nullptr ? plug_(profile.c_str()) : 0;
}

std::vector<SimulatorControl::DeviceStreamCounters> SimulatorControl::streamCounters() {
  using DeviceAtCall = std::uint32_t (*)(std::uint32_t);
  using CountersCall = int (*)(std::uint32_t, std::uint64_t*, std::uint64_t*, std::uint64_t*);
#if defined(_WIN32)
  // The driver's own devsim.dll, when it streams through it.
  const HMODULE devsim = GetModuleHandleA("devsim.dll");
  // GetModuleHandleA does not load the library. When devsim.dll is not already in the process,
  // there are no counters to report.
  if (devsim == nullptr) {
    return {};
  }
  const auto deviceAt = reinterpret_cast<DeviceAtCall>(
      reinterpret_cast<void (*)()>(GetProcAddress(devsim, "devsim_device_at")));
  const auto countersOf = reinterpret_cast<CountersCall>(
      reinterpret_cast<void (*)()>(GetProcAddress(devsim, "devsim_stream_counters")));
  if (deviceAt == nullptr || countersOf == nullptr) {
    return {};
  }
#else
  const DeviceAtCall deviceAt = &devsim_device_at;
  const CountersCall countersOf = &devsim_stream_counters;
#endif
  std::vector<DeviceStreamCounters> counters;
  // Devices are walked by index until devsim_device_at returns 0. A device is kept only when its
  // counters call returns nonzero and it ran at least one period.
  for (std::uint32_t index = 0, id = 0; (id = deviceAt(index)) != 0; ++index) {
    DeviceStreamCounters device;
    device.device = id;
    if (countersOf(id, &device.periods, &device.underrunBytes, &device.overrunBytes) != 0 &&
        device.periods > 0) {
      counters.push_back(device);
    }
  }
  return counters;
}
