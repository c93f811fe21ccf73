// The driver object's control panel: the dialog run modally, then what the user chose
// applied, most of it by asking the host to load the driver again.
#include <abi/kernel.h>
#include <driver/device/device_manager.h>
#include <driver/device/usb_audio_device.h>
#include <driver/host/asio_driver.h>
#include <driver/host/latency_model.h>
#include <driver/panel/asio_page.h>
#include <driver/panel/control_panel_dialog.h>
#include <driver/panel/controls_page.h>
#include <driver/panel/panel_store.h>
#include <driver/panel/usb_page.h>
#include <driver/resources/resource_store.h>

#include <memory>

namespace {

// The dialog's result when its window, not its OK button, closed it.
constexpr int kClosedByWindow = -1;

// Any other depth becomes 16, so 20 reads as 16.
std::int32_t validResolution(std::int32_t bits) { return bits == 16 || bits == 24 || bits == 32 ? bits : 16; }

} // namespace

// Before init there is no device manager to show. While a restart is pending the panel will not
// open again.
ASIOError AsioDriver::controlPanel() {
  if (!deviceManager_) {
    return ASE_InvalidMode;
  }
  if (restartPending_) {
    showRestartMessage();
    return ASE_NotPresent;
  }
  KxResourceStore store;
  loadPanelStore(store);
  auto dialog = std::make_unique<ControlPanelDialog>(&store, parentWindow(), deviceManager_.get(), this);
  // Held for the length of the modal run so deviceChanged and devicesChanged reach the dialog, and
  // cleared before the choice is applied.
  controlPanel_ = dialog.get();
  const int result = dialog->runModal();
  // Closing by the window marks a restart, and the choice is still applied.
  if (result == kClosedByWindow) {
    restartPending_ = true;
  }
  controlPanel_ = nullptr;
  applyPanelChoice(*dialog);
  // One reset request covers every change that set the flag.
  if (restartPending_) {
    requestReset();
  }
  return ASE_OK;
}

void AsioDriver::applyPanelChoice(const ControlPanelDialog& dialog) {
  // The device format is applied first, then the controls page, byte order, resolution and mode;
  // each one that needs it marks a restart.
  const std::int32_t chosenMode = dialog.performanceMode();
  if (UsbAudioDevice* device = currentDevice()) {
    // MME mode is turned off here for any other mode, never turned on.
    if (chosenMode != kMmePerformanceMode) {
      device->setMmeMode(false);
    }
    applyDeviceFormat(dialog, *device);
  }
  if (dialog.controlsPage() != nullptr && dialog.controlsPage()->resetNeeded()) {
    restartPending_ = true;
    stop();
  }
  const bool swap = dialog.asioPage() != nullptr && dialog.asioPage()->swapBytes();
  if (swap != swapLsbMsb()) {
    settingsKey_.writeDword("SwapLSBMSB", swap ? 1 : 0);
    restartPending_ = true;
    stop();
  }
  const std::int32_t chosenResolution = validResolution(dialog.resolution());
  if (chosenResolution != resolution_) {
    // Stored at once: getChannelInfo reports the new type before any restart.
    resolution_ = chosenResolution;
    restartPending_ = true;
    settingsKey_.writeDword("Resolution", static_cast<std::uint32_t>(resolution_));
  }
  // The running object keeps its mode until it is created again.
  if (chosenMode != performanceMode_) {
    settingsKey_.writeDword("PerformanceMode", static_cast<std::uint32_t>(chosenMode));
    restartPending_ = true;
  }
}

void AsioDriver::applyDeviceFormat(const ControlPanelDialog& dialog, UsbAudioDevice& device) {
  kernel::FormatReport report{};
  const UsbPage* usb = dialog.usbPage();
  if (usb == nullptr || !device.getFormat(report)) {
    return;
  }
  const kernel::StreamFormat& now = report.format;
  const auto rate = static_cast<std::uint32_t>(usb->rate());
  const auto bits = static_cast<std::uint32_t>(usb->bits());
  const auto inputs = static_cast<std::uint32_t>(usb->inputChannels());
  const auto outputs = static_cast<std::uint32_t>(usb->outputChannels());
  const auto configuration = static_cast<std::uint32_t>(usb->configuration());
  // The rate goes through setSampleRate so the host's time info, latencies and clock follow it.
  if (now.rate != rate) {
    setSampleRate(static_cast<ASIOSampleRate>(rate));
  }
  // Bits count only for a direction that has channels: with no inputs and 16-bit outputs, choosing
  // 24 bits differs through the outputs alone.
  const bool differs = now.rate != rate || now.inputChannels != inputs || now.outputChannels != outputs ||
                       (now.inputChannels != 0 && now.inputBits != bits) ||
                       (now.outputChannels != 0 && now.outputBits != bits) ||
                       now.configuration != configuration;
  if (differs) {
    restartPending_ = true;
    stop();
    // The whole format is set again, the chosen bits in both directions.
    device.setFormat(kernel::StreamFormat{rate, inputs, bits, outputs, bits, configuration});
  }
}
