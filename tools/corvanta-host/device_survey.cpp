/*
 * Builds one SurveyedDevice record for each device that the kernel driver's interface class
 * enumerates. surveyDevices walks the enumeration index until the kernel call reports no more
 * devices. For each device, survey opens a KernelAudioDevice, initialises it with the shared
 * settings key, and copies out its names, IDs, family, mixer and current-format results, and the
 * standard rates it accepts. formatsOf then flattens the descriptor block's configuration,
 * interface and alternate-setting tree into one flat list of formats.
 */
#include "device_survey.h"

#include <driver/device/kernel_audio_device.h>
#include <driver/device/kernel_calls.h>
#include <driver/host/driver_identity.h>
#include <driver/host/registry_key.h>

#include <algorithm>
#include <vector>

namespace {

// These rates are probed one by one with canSampleRate, and supportedRates keeps this order: a
// device accepting only 44100 and 48000 gives [44100, 48000].
constexpr std::uint32_t kStandardRates[] = {32000, 44100, 48000, 88200, 96000};

std::vector<SurveyedFormat> formatsOf(const kernel::DeviceDescriptorBlock& block) {
  std::vector<SurveyedFormat> formats;
  // Each count read from the block is clamped to the bound of its fixed array, so an oversized
  // count never indexes past the array.
  const std::size_t configurations =
      std::min<std::size_t>(block.configurationCount, kernel::kMaxConfigurations);
  for (std::size_t c = 0; c < configurations; ++c) {
    const kernel::ConfigurationSlot& config = block.configurations[c];
    for (std::size_t i = 0; i < std::min<std::size_t>(config.interfaceCount, kernel::kMaxInterfaces); ++i) {
      const kernel::InterfaceSlot& slot = config.interfaces[i];
      for (std::size_t a = 0;
           a < std::min<std::size_t>(slot.alternateSettingCount, kernel::kMaxAlternateSettings); ++a) {
        const kernel::AlternateSettingSlot& setting = slot.alternateSettings[a];
        const std::size_t endpoints = std::min<std::size_t>(setting.endpointCount, kernel::kMaxEndpoints);
        // Alternate settings with no endpoint or zero channels are left out. A format's position
        // in the list is therefore not its position in the tree; the three index fields keep the
        // tree position.
        if (endpoints == 0 || setting.format.channels == 0) {
          continue;
        }
        SurveyedFormat f;
        f.configuration = static_cast<std::uint32_t>(c);
        f.interfaceIndex = static_cast<std::uint32_t>(i);
        f.alternateSetting = static_cast<std::uint32_t>(a);
        // Only the first endpoint decides the direction: an address without the direction-in bit
        // counts as an output.
        f.output = (setting.endpoints[0].address & kernel::kEndpointDirectionIn) == 0;
        f.bits = setting.format.bitResolution;
        f.channels = setting.format.channels;
        f.continuous = setting.format.continuous != 0;
        f.minRate = setting.format.minRate;
        f.maxRate = setting.format.maxRate;
        const std::size_t rates =
            std::min<std::size_t>(setting.format.discreteRateCount, kernel::kMaxDiscreteRates);
        f.rates.assign(setting.format.discreteRates, setting.format.discreteRates + rates);
        formats.push_back(f);
      }
    }
  }
  return formats;
}

SurveyedDevice survey(const KxString& path, DWORD devInst, const KxRegistryKey& settings) {
  SurveyedDevice d;
  d.path = path.text();
  d.instance = devInst;
  KernelAudioDevice device(path, devInst);
  device.initialise(settings);
  d.open = device.isOpen();
  d.manufacturer = device.manufacturerName().text();
  d.product = device.productName().text();
  d.vendorId = device.descriptors().idVendor;
  d.productId = device.descriptors().idProduct;
  // Families 0 to 4 are each tested and the last match wins; with no match, family keeps its
  // default of -1.
  for (int family = 0; family < 5; ++family) {
    if (device.isFamily(family)) {
      d.family = family;
    }
  }
  kernel::MixerState mixer{};
  // Only whether the read succeeded is kept; the mixer state itself is discarded.
  d.mixer = device.readMixerState(mixer);
  kernel::FormatReport report{};
  d.hasFormat = device.getFormat(report);
  // When getFormat fails, every current-format field stays zero.
  if (d.hasFormat) {
    d.rate = report.format.rate;
    d.inputChannels = report.format.inputChannels;
    d.inputBits = report.format.inputBits;
    d.outputChannels = report.format.outputChannels;
    d.outputBits = report.format.outputBits;
    d.configuration = report.format.configuration;
    d.transferMs = report.transferMs;
  }
  for (const std::uint32_t rate : kStandardRates) {
    if (device.canSampleRate(rate)) {
      d.supportedRates.push_back(rate);
    }
  }
  d.formats = formatsOf(device.descriptors());
  return d;
}

} // namespace

std::vector<SurveyedDevice> surveyDevices() {
  // The settings key is opened once and handed to every device's initialise.
  const KxRegistryKey settings{KxString(kSettingsPath)};
  std::vector<SurveyedDevice> devices;
  std::vector<char> path(4096);
  DWORD devInst = 0;
  DWORD required = 0;
  // Indexes 0, 1, 2 and so on are asked for until enumerateInterface returns false; the same path
  // buffer is reused for each device.
  for (DWORD index = 0;
       kernelCalls().enumerateInterface(&kernel::kInterfaceClass, index, path.data(),
                                        static_cast<DWORD>(path.size()), &required, &devInst);
       ++index) {
    // KernelAudioDevice is a local inside survey, so each device object is gone before the next
    // index is enumerated.
    devices.push_back(survey(KxString(path.data()), devInst, settings));
  }
  return devices;
}
