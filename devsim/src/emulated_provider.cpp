// Linux: devsim as the emulated system's device provider, and the devices it plugs in as the
// system's installed devices. It registers itself when the library is loaded; the simulator
// itself is made on the first call that needs it.
#include <devsim/include/devsim.h>
#include <winapi/include/emu/device_provider.h>

#include "installed_devices.h"
#include "simulator.h"

namespace devsim {
namespace {

// Wraps a KernelFile for the emulated system. It owns the file through a unique_ptr and forwards
// each ioControl call with its arguments unchanged, so the kernel file lives exactly as long as
// the handle the emulated system holds.
class EmulatedFile : public kxemu::DeviceFile {
public:
  explicit EmulatedFile(std::unique_ptr<KernelFile> file) : file_(std::move(file)) {}
  bool ioControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned,
                 DWORD& error) override {
    return file_->ioControl(code, in, inSize, out, outSize, returned, error);
  }

private:
  std::unique_ptr<KernelFile> file_;
};

// Every method goes to the Simulator singleton, so the first call made through the provider
// creates the simulator and reads the start configuration.
class EmulatedProvider : public kxemu::DeviceProvider {
public:
  // The access, share and flags arguments are dropped; only the disposition reaches the simulator.
  // When no device matches, the simulator sets error and this returns null instead of a wrapper.
  std::unique_ptr<kxemu::DeviceFile> open(const std::string& path, DWORD, DWORD, DWORD disposition, DWORD,
                                          DWORD& error) override {
    auto file = Simulator::instance().open(path, disposition, error);
    return file ? std::make_unique<EmulatedFile>(std::move(file)) : nullptr;
  }

  std::vector<kxemu::DeviceInterfaceRecord> interfaces(const GUID& interfaceClass,
                                                       bool presentOnly) override {
    std::vector<InterfaceEntry> entries = Simulator::instance().interfaces(interfaceClass, presentOnly);
    std::vector<kxemu::DeviceInterfaceRecord> records;
    records.reserve(entries.size());
    // Entries are moved from because the local vector is dropped on return.
    for (InterfaceEntry& entry : entries) {
      records.push_back({std::move(entry.devicePath), entry.devInst, entry.setupClass,
                         std::move(entry.instanceId), entry.present});
    }
    return records;
  }

  std::vector<kxemu::DeviceRecord> devices() override {
    std::vector<kxemu::DeviceRecord> records;
    for (const auto& device : Simulator::instance().all()) {
      const DeviceIdentity& identity = device->identity();
      records.push_back({identity.instanceId, identity.hardwareIds, device->profile().setupClass,
                         device->id(), device->present()});
    }
    return records;
  }

  bool remove(const std::string& instanceId) override { return Simulator::instance().remove(instanceId); }
};

// Runs install() during static initialisation, when the library is loaded; the flag itself is
// never read.
[[maybe_unused]] const bool registeredAtLoad = install();

} // namespace

// Pairs interface class i with interface path i, so the profile needs a class entry for every path
// in the identity.
void recordInstalled(const Device& device) {
  kxemu::InstalledDevice installed{
      device.identity().instanceId, device.identity().hardwareIds, device.profile().setupClass, {}};
  for (std::size_t i = 0; i < device.identity().interfacePaths.size(); ++i) {
    installed.interfaces.push_back(
        {device.profile().interfaceClasses[i], device.identity().interfacePaths[i]});
  }
  kxemu::recordInstalledDevice(installed);
}

void forgetInstalled(const Device& device) { kxemu::forgetInstalledDevice(device.identity().instanceId); }

bool install() {
  kxemu::setDeviceProvider(std::make_shared<EmulatedProvider>());
  return true;
}

} // namespace devsim
