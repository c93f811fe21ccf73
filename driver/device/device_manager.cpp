/*
 * Keeps the driver's list of kernel audio devices in step with the system. A hidden window
 * receives device-change broadcasts and the private removal message, and its procedure turns them
 * into enumerate and removeDevice calls. Enumeration walks the kernel driver's interface class by
 * index and adds a KernelAudioDevice for each new device node. The current device is an atomic
 * pointer; making a device current first builds its stream block. The manager remembers its
 * streaming settings so a new current device starts with the same mode, allowance and frames, and
 * the owner hears of every change through DeviceEvents.
 */
#include <driver/device/device_events.h>
#include <driver/device/device_manager.h>
#include <driver/device/kernel_audio_device.h>
#include <driver/device/kernel_calls.h>
#include <driver/host/driver_identity.h>

#include <cstring>
#include <vector>

namespace {

constexpr const char* kWindowClass = "KxDeviceManager";
constexpr std::size_t kInstanceOffset = 12;

// The device node a broadcast names: the 32-bit word at byte 12 of its record, whatever the
// record's type; 0 when the record is too short to hold one.
std::uint32_t broadcastInstance(LPARAM record) {
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(record);
  // dbch_size must cover bytes 12 to 15, so the record needs at least 16 bytes.
  if (header == nullptr || header->dbch_size < kInstanceOffset + sizeof(std::uint32_t)) {
    return 0;
  }
  std::uint32_t instance = 0;
  std::memcpy(&instance, reinterpret_cast<const std::uint8_t*>(record) + kInstanceOffset, sizeof instance);
  return instance;
}

// The interface number `index` of the kernel driver's class: its path and device node.
bool interfaceAt(DWORD index, KxString& path, DWORD& devInst) {
  // Starts at MAX_PATH and grows to the size the call asks for. Any other failure, or a request no
  // larger than the buffer, returns false, and that ends enumeration at this index.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD required = 0;
    if (kernelCalls().enumerateInterface(&kernel::kInterfaceClass, index, buffer.data(),
                                         static_cast<DWORD>(buffer.size()), &required, &devInst)) {
      path = KxString(buffer.data());
      return true;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || required <= buffer.size()) {
      return false;
    }
    buffer.resize(required);
  }
}

// Names only events that onDeviceChange otherwise ignores, for debugger output; any other event
// gets null and is not logged.
const char* eventName(WPARAM event) {
  switch (event) {
  case DBT_QUERYCHANGECONFIG:
    return "DBT_QUERYCHANGECONFIG\n";
  case DBT_CONFIGCHANGED:
    return "DBT_CONFIGCHANGED\n";
  case DBT_CONFIGCHANGECANCELED:
    return "DBT_CONFIGCHANGECANCELED\n";
  case DBT_DEVICEQUERYREMOVEFAILED:
    return "DBT_DEVICEQUERYREMOVEFAILED\n";
  case DBT_DEVICEREMOVEPENDING:
    return "DBT_DEVICEREMOVEPENDING\n";
  case DBT_DEVICETYPESPECIFIC:
    return "DBT_DEVICETYPESPECIFIC\n";
  case DBT_USERDEFINED:
    return "DBT_USERDEFINED\n";
  default:
    return nullptr;
  }
}

} // namespace

KxDeviceManager::KxDeviceManager(DeviceEvents* owner) : owner_(owner) {
  const HINSTANCE module = GetModuleHandleA(kModuleFileName);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &KxDeviceManager::windowProcedure;
  windowClass.hInstance = module;
  windowClass.lpszClassName = kWindowClass;
  // A second manager in the same module finds the class already registered and goes on.
  if (RegisterClassA(&windowClass) == 0) {
    const DWORD error = GetLastError();
    if (error != 0 && error != ERROR_CLASS_ALREADY_EXISTS) {
      return; // without the window the manager hears no broadcasts
    }
  }
  window_ = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
  if (window_ != nullptr) {
    // The window procedure finds the manager through GWLP_USERDATA; until this point, messages get
    // default handling.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

KxDeviceManager::~KxDeviceManager() {
  // The current pointer is cleared before the devices it may name are deleted.
  currentDevice_ = nullptr;
  devices_.deleteAll();
  if (window_ != nullptr) {
    // User data is cleared first, so messages sent while the window is destroyed no longer reach
    // this manager.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

UsbAudioDevice* KxDeviceManager::at(std::int32_t index) const {
  return static_cast<UsbAudioDevice*>(devices_.at(index));
}

UsbAudioDevice* KxDeviceManager::findByInstance(std::uint32_t instance) const {
  for (std::int32_t i = 0; i < devices_.count(); ++i) {
    if (at(i)->instanceId() == instance) {
      return at(i);
    }
  }
  return nullptr;
}

void KxDeviceManager::enumerate(std::uint32_t instance, bool removeMissing) {
  KxList seen;
  KxString path;
  DWORD devInst = 0;
  for (DWORD index = 0; interfaceAt(index, path, devInst); ++index) {
    // With instance 0, every interface is visited. Otherwise only the one with that device node
    // is, and the loop stops there.
    const bool exactHit = instance != 0 && devInst == instance;
    if (instance != 0 && !exactHit) {
      continue;
    }
    // A known device is only marked as seen, and its stored path is not refreshed.
    if (UsbAudioDevice* known = findByInstance(devInst)) {
      seen.add(known);
    } else {
      auto* device = new KernelAudioDevice(path, devInst);
      // A device that fails to initialise is deleted and never listed; the owner hears
      // devicesChanged once for each added device.
      if (device->initialise(owner_->settingsKey())) {
        seen.add(device);
        devices_.add(device);
        owner_->devicesChanged();
      } else {
        delete device;
      }
    }
    if (exactHit) {
      break;
    }
  }
  if (removeMissing) {
    // Rescans from the start after each removal, since removeDevice changes the list and its
    // indices. Callers here pass removeMissing only with instance 0; with a nonzero instance,
    // every other device would count as missing.
    for (bool removed = true; removed;) {
      removed = false;
      for (std::int32_t i = 0; i < devices_.count() && !removed; ++i) {
        if (!seen.contains(at(i))) {
          removeDevice(at(i));
          removed = true;
        }
      }
    }
  }
  // The list itself holds the devices; the local one only marked them.
  seen.removeAll();
  // If none is current after the scan, the first listed device becomes current.
  if (currentDevice() == nullptr && devices_.count() > 0) {
    setCurrentDevice(at(0));
  }
}

void KxDeviceManager::setCurrentDevice(UsbAudioDevice* device) {
  if (device == currentDevice()) {
    return;
  }
  makeCurrent(device);
  owner_->deviceChanged();
  // While streaming, the new device starts with the remembered mode, allowance and frames. The old
  // one is not stopped here, and the owner is told to restart in either case.
  if (streaming_) {
    startStreaming(mme_, latencyAllowance_, frames_);
  }
  owner_->restartStreaming();
}

bool KxDeviceManager::selectDevice(std::int32_t index) {
  UsbAudioDevice* device = at(index);
  if (device == nullptr) {
    return false;
  }
  // Only a device change while streaming stops the old stream and starts the new one; choosing the
  // current device again just notifies the owner.
  const bool restart = device != currentDevice() && streaming_;
  if (restart) {
    stopStreaming();
  }
  makeCurrent(device);
  if (restart) {
    startStreaming(mme_, latencyAllowance_, frames_);
  }
  owner_->deviceChanged();
  return true;
}

void KxDeviceManager::makeCurrent(UsbAudioDevice* device) {
  // A device makes its stream block on first use. The streaming thread uses only the current
  // device, so the block is made here, before the thread can see the device, and never in a
  // buffer switch.
  if (device != nullptr) {
    device->streamBlock();
  }
  currentDevice_.store(device, std::memory_order_release);
}

void KxDeviceManager::removeDevice(UsbAudioDevice* device) {
  if (device != nullptr) {
    // Taken out of the list first, so the re-pick at the end cannot choose it. A null device, as
    // from an unknown instance, only re-picks the current device.
    devices_.remove(device);
    if (device == currentDevice()) {
      // The owner lets go of the device before the pointer is cleared and the device is closed.
      owner_->deviceLeaving(device);
      currentDevice_ = nullptr;
    }
    device->close(false);
    owner_->devicesChanged();
    // Deleted only when nothing references it any more.
    if (device->isUnreferenced()) {
      delete device;
    }
  }
  if (currentDevice() == nullptr && devices_.count() > 0) {
    setCurrentDevice(at(0));
  }
}

bool KxDeviceManager::queryRemove(std::uint32_t instance) const {
  const UsbAudioDevice* device = findByInstance(instance);
  // An unknown device, or one that is not open, may be removed.
  return device == nullptr || !device->isOpen();
}

void KxDeviceManager::reportGone(UsbAudioDevice* device) {
  // Posting hands the removal to the window's thread. Without a window, or if posting fails, it
  // runs at once on the calling thread.
  if (window_ != nullptr && PostMessageA(window_, kRemoveGoneDevice, device->instanceId(), 0)) {
    return;
  }
  removeDevice(device);
}

void KxDeviceManager::startStreaming(bool mme, std::int32_t allowance, std::int32_t frames) {
  // Settings are stored even with no current device, so a later current device starts with them.
  streaming_ = true;
  mme_ = mme;
  latencyAllowance_ = allowance;
  frames_ = frames;
  if (UsbAudioDevice* device = currentDevice()) {
    device->setMmeMode(mme);
    device->setupConverters(owner_->bufferSize());
    device->setStreaming(true, allowance, frames);
  }
}

void KxDeviceManager::stopStreaming() {
  streaming_ = false;
  if (UsbAudioDevice* device = currentDevice()) {
    device->setStreaming(false, 0, 0);
  }
}

LRESULT KxDeviceManager::onDeviceChange(HWND window, WPARAM event, LPARAM record) {
  switch (event) {
  case DBT_DEVNODES_CHANGED:
    enumerate(0, true);
    break;
  case DBT_DEVICEARRIVAL:
    enumerate(broadcastInstance(record), false);
    break;
  case DBT_DEVICEQUERYREMOVE:
    // BROADCAST_QUERY_DENY refuses the removal while the device is open.
    if (!queryRemove(broadcastInstance(record))) {
      return BROADCAST_QUERY_DENY;
    }
    break;
  case DBT_DEVICEREMOVECOMPLETE:
    removeDevice(findByInstance(broadcastInstance(record)));
    break;
  default:
    if (const char* name = eventName(event)) {
      OutputDebugStringA(name);
    }
    break;
  }
  // Handled events still go to DefWindowProcA, and its result is returned.
  return DefWindowProcA(window, WM_DEVICECHANGE, event, record);
}

LRESULT CALLBACK KxDeviceManager::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null before the constructor stores the pointer and after the destructor clears it; such
  // messages get default handling.
  auto* manager = reinterpret_cast<KxDeviceManager*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (manager != nullptr) {
    if (message == WM_DEVICECHANGE) {
      return manager->onDeviceChange(window, wParam, lParam);
    }
    if (message == kRemoveGoneDevice) {
      manager->removeDevice(manager->findByInstance(static_cast<std::uint32_t>(wParam)));
      return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
