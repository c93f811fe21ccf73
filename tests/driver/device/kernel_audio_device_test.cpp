/*
 * Tests KernelAudioDevice against devices simulated by devsim. Each device is built from its
 * devsim path and instance id and must be initialised with the settings key before use; initialise
 * opens it and reads its names, descriptors and interface version, and may leave it listed but
 * closed. The tests then drive the format, converters, streaming with its stream block, status and
 * output transfer, and the mixer. Devsim injects failed opens and requests, drops and the clock
 * mode, and reports back what the simulated kernel driver saw.
 */
#include <driver/device/kernel_audio_device.h>
#include <driver/host/driver_identity.h>
#include <driver/host/host_halves.h>
#include <driver/host/registry_key.h>
#include <winapi/include/emu/user32_control.h>

#include "simulated_devices.h"

#include <memory>

namespace {

class KernelDevice : public kxtest::SimulatedDevices {
protected:
  // Expects initialise to succeed, but returns the device either way so the test can go on using
  // it.
  std::unique_ptr<KernelAudioDevice> open(devsim::DeviceId id) {
    auto device = std::make_unique<KernelAudioDevice>(KxString(pathOf(id).c_str()), id);
    EXPECT_TRUE(device->initialise(settings_));
    return device;
  }
  KxRegistryKey settings_{KxString(kSettingsPath)};
};

TEST_F(KernelDevice, InitialiseReadsNamesAndDescriptors) {
  const devsim::DeviceId id = plug("generic");
  const auto device = open(id);
  EXPECT_TRUE(device->isOpen());
  EXPECT_STREQ(device->manufacturerName().text(), "Devsim");
  EXPECT_STREQ(device->productName().text(), "Devsim Generic 2x2");
  EXPECT_NE(device->descriptors().idVendor, 0);
  EXPECT_GT(device->descriptors().configurationCount, 0);
  EXPECT_EQ(device->instanceId(), id);
}

TEST_F(KernelDevice, ProductNameOverride) {
  const auto device = open(plug("renamed-1"));
  EXPECT_STREQ(device->productName().text(), "Corvanta Nano");
}

TEST_F(KernelDevice, InterfaceVersionMessages) {
  // A lower version gets the old-driver message and a higher one the newer-driver message; a
  // failed version request gets the old-driver message, and there the version only labels the
  // case.
  struct Case {
    std::uint32_t version;
    bool failRequest;
    const char* text;
  };
  const Case cases[] = {
      {3216, false, "There is a old USB driver installed. Please install the corresponding new USB driver."},
      {3218, false,
       "There is a newer USB driver installed. Please install the corresponding new ASIO driver."},
      {3217, true, "There is a old USB driver installed. Please install the corresponding new USB driver."},
  };
  for (const auto& c : cases) {
    // The message box records are reset and a new device is plugged for each case, so each case
    // sees exactly its own single box.
    kxemu::resetMessageBoxes();
    const devsim::DeviceId id = plug("generic");
    if (c.failRequest) {
      devsim::failRequests(id, kernel::kRequestInterfaceVersion, 1);
    } else {
      devsim::setInterfaceVersion(id, c.version);
    }
    KernelAudioDevice device(KxString(pathOf(id).c_str()), id);
    // A version mismatch does not fail initialise: the device is kept but closed, and requests on
    // it then fail, with getFormat false and getClockSource 0.
    EXPECT_TRUE(device.initialise(settings_)) << "listed, but closed";
    EXPECT_FALSE(device.isOpen());
    const auto boxes = kxemu::messageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u) << c.version;
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Error");
    kernel::FormatReport report{};
    EXPECT_FALSE(device.getFormat(report)) << "requests on a closed device fail";
    EXPECT_EQ(device.getClockSource(), 0u);
  }
}

TEST_F(KernelDevice, OpenFailureFailsInitialise) {
  const devsim::DeviceId id = plug("generic");
  // With opens of this device failing, initialise fails.
  devsim::failOpens(id, 2);
  KernelAudioDevice device(KxString(pathOf(id).c_str()), id);
  EXPECT_FALSE(device.initialise(settings_));
}

TEST_F(KernelDevice, SetFormatWithTheStoredFormatSendsNothing) {
  const devsim::DeviceId id = plug("generic");
  const auto device = open(id);
  device->setupConverters(256);
  const kernel::StreamFormat stored = device->format();
  ASSERT_NE(stored.rate, 0u);
  // A SetFormat failure is armed before setFormat is called with the stored format; that call
  // still succeeds, showing it sent nothing, so the failure stays pending for the next, different
  // format.
  devsim::failRequests(id, kernel::kRequestSetFormat, 1);
  EXPECT_TRUE(device->setFormat(stored));
  kernel::StreamFormat other = stored;
  // The rate is 48000 when the stored one is 44100 and 44100 otherwise, so it always differs from
  // the stored rate.
  other.rate = stored.rate == 44100 ? 48000 : 44100;
  EXPECT_FALSE(device->setFormat(other)) << "the injected failure was still pending";
  // The retry succeeds, and both the kernel's report and the device's own format now carry the new
  // rate.
  EXPECT_TRUE(device->setFormat(other));
  EXPECT_TRUE(device->isOpen()) << "the streaming handle came back";
  kernel::FormatReport report{};
  ASSERT_TRUE(device->getFormat(report));
  EXPECT_EQ(report.format.rate, other.rate);
  EXPECT_EQ(device->format().rate, other.rate) << "the converters were set up again";
}

TEST_F(KernelDevice, CloseKeepingTheControlHandle) {
  const auto device = open(plug("generic"));
  // close(true) closes the device but keeps the control handle, close(false) drops that handle as
  // well, and open works again afterwards.
  device->close(true);
  EXPECT_FALSE(device->isOpen());
  EXPECT_NE(device->controlHandle(), INVALID_HANDLE_VALUE);
  device->close(false);
  EXPECT_EQ(device->controlHandle(), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(device->open());
}

TEST_F(KernelDevice, CanSampleRateOnlyForStandardRatesTheDeviceLists) {
  const auto device = open(plug("generic"));
  EXPECT_TRUE(device->canSampleRate(44100));
  EXPECT_TRUE(device->canSampleRate(48000));
  // Rates that are not standard, or that the device does not list, are refused.
  EXPECT_FALSE(device->canSampleRate(22050));
  EXPECT_FALSE(device->canSampleRate(12345));
  const auto outputs = open(plug("outputs-only"));
  EXPECT_TRUE(outputs->canSampleRate(44100)) << "tested against the output formats";
}

// The drop request: an output block of 768 bytes (128 frames of 2 channels of 24 bits).
TEST_F(KernelDevice, DropFlagCountsDownOverOutputBlocks) {
  const devsim::DeviceId id = plug("generic");
  const auto device = open(id);
  kernel::FormatReport report{};
  ASSERT_TRUE(device->getFormat(report));
  kernel::StreamFormat format = report.format;
  format.inputBits = 24;
  format.outputBits = 24;
  ASSERT_TRUE(device->setFormat(format));
  device->setupConverters(128);
  ASSERT_TRUE(device->setStreaming(true, 1000, 128));
  HostHalves halves;
  ASSERT_TRUE(halves.allocate(24, 128, 2));
  // Arms the drop with 1000 on the simulated device before any output is transferred.
  ASSERT_TRUE(devsim::requestDrop(id, 1000));
  StreamStatus status;
  device->readStatus(status);
  // The credit is read before the transfer so its change can be measured.
  const std::int32_t credit = status.outputCredit;
  device->transferOutput(halves.described(0), 2, false);
  device->readStatus(status);
  EXPECT_EQ(status.playbackFill, 0) << "all 768 bytes dropped";
  EXPECT_EQ(status.outputCredit, credit - 768) << "the credit counts dropped bytes too";
  // The drop has 1000 - 768 = 232 bytes left, so of the second block of 768 only 536 are kept.
  device->transferOutput(halves.described(0), 2, false);
  device->readStatus(status);
  EXPECT_EQ(status.playbackFill, 536);
  EXPECT_TRUE(device->setStreaming(false, 0, 0));
}

// Converters set up again for more frames while the format report fails keep the stored
// format: the transfer buffer grows with them instead of staying at the old frames' size.
TEST_F(KernelDevice, ConvertersForMoreFramesWithoutAFormatReportGetABufferToMatch) {
  const devsim::DeviceId id = plug("generic");
  const auto device = open(id);
  // Converters are set up for 32 frames first; then, with one format report made to fail, they are
  // set up again for 128 frames while keeping the stored format, and the transfer buffer must
  // still hold 128 frames.
  device->setupConverters(32);
  ASSERT_TRUE(device->setStreaming(true, 1000, 128));
  ASSERT_TRUE(devsim::failRequests(id, kernel::kRequestGetFormat, 1));
  device->setupConverters(128);
  // Bytes per output frame from the stored format (channels times bytes per sample); the expected
  // fill is 128 times this.
  const std::int32_t frameBytes = static_cast<std::int32_t>(device->format().outputChannels) *
                                  kernel::bytesPerSample(device->format().outputBits);
  ASSERT_GT(frameBytes, 0);
  HostHalves halves;
  ASSERT_TRUE(halves.allocate(static_cast<std::int32_t>(device->format().outputBits), 128, 8));
  device->transferOutput(halves.described(0), 8, false);
  StreamStatus status;
  device->readStatus(status);
  EXPECT_EQ(status.playbackFill, 128 * frameBytes) << "the whole block of 128 frames";
  EXPECT_TRUE(device->setStreaming(false, 0, 0));
}

// Starting a stream that runs (the device manager starts a new current device, then the new
// streaming thread starts it again) stops it first: the block is not reset while the kernel
// driver's real-time thread moves data through it, which ThreadSanitizer reports as a race.
TEST_F(KernelDevice, StartingARunningStreamStopsItBeforeTheBlockIsReset) {
  // With the real-time clock, the simulated kernel driver runs periods on its own while this
  // thread waits.
  ASSERT_TRUE(devsim::setClockMode(devsim::ClockMode::RealTime));
  const devsim::DeviceId id = plug("generic");
  const auto device = open(id);
  device->setupConverters(128);
  for (int start = 0; start < 3; ++start) {
    // From the second pass on, this starts a stream that is already running.
    ASSERT_TRUE(device->setStreaming(true, 1000, 128));
    const std::uint64_t periods = devsim::streamInfo(id)->periods;
    // Polls in 1 ms sleeps, up to 1000 times, until three more periods have run since this start.
    for (int waited = 0; waited < 1000 && devsim::streamInfo(id)->periods < periods + 3; ++waited) {
      Sleep(1);
    }
    EXPECT_GE(devsim::streamInfo(id)->periods, periods + 3) << "the kernel driver's stream runs";
    EXPECT_TRUE(device->isStreaming());
    // Lets the stream keep running unobserved before the next start.
    Sleep(20); // periods this thread has not looked at
  }
  EXPECT_TRUE(device->setStreaming(false, 0, 0));
  EXPECT_FALSE(devsim::streamInfo(id)->streaming);
}

// The stream block is made on first use and then stays where it is: the kernel driver holds
// its address while streaming. Until then the latency allowance given is kept for it.
TEST_F(KernelDevice, StreamBlockIsMadeOnFirstUseWithTheLastAllowance) {
  const auto device = open(plug("generic"));
  // A device that has not streamed has no block, and stopping or closing it does not make one.
  EXPECT_FALSE(device->hasStreamBlock()) << "a device that has not streamed";
  EXPECT_TRUE(device->setStreaming(false, 0, 0));
  EXPECT_FALSE(device->hasStreamBlock()) << "stopping a stream that never ran";
  device->close(true);
  EXPECT_FALSE(device->hasStreamBlock()) << "closing stops no stream that never ran";
  ASSERT_TRUE(device->open());
  // An allowance given while stopped is only stored; streamBlock then makes the block with it,
  // with a credit of 0 and the device's stream event.
  EXPECT_TRUE(device->setStreaming(false, 700, 64));
  EXPECT_FALSE(device->hasStreamBlock());

  kernel::StreamBlock& block = device->streamBlock();
  EXPECT_EQ(block.latencyAllowance, 700);
  EXPECT_EQ(block.outputCredit, 0);
  EXPECT_NE(block.eventHandle, 0u) << "the device's stream event";

  device->setupConverters(128);
  // The stream uses the same block, each setStreaming writes its allowance into it, and even
  // close(false) leaves the block at the same address.
  ASSERT_TRUE(device->setStreaming(true, -2, 128));
  EXPECT_EQ(&device->streamBlock(), &block) << "the same block for the stream";
  EXPECT_EQ(block.latencyAllowance, -2) << "a 16-bit value, sign-extended";
  ASSERT_TRUE(device->setStreaming(false, 900, 128));
  EXPECT_EQ(block.latencyAllowance, 900);
  device->close(false);
  EXPECT_EQ(&device->streamBlock(), &block);
}

// A stream started on a device that was never current (a test or a bench does this) makes
// the block on the host's thread as it starts.
TEST_F(KernelDevice, StartingAStreamMakesTheBlock) {
  const devsim::DeviceId id = plug("generic");
  const auto device = open(id);
  device->setupConverters(128);
  // The device was never made current, so starting the stream is what makes the block, whose
  // address the kernel driver then receives.
  ASSERT_TRUE(device->setStreaming(true, 1000, 128));
  EXPECT_TRUE(device->hasStreamBlock());
  EXPECT_TRUE(devsim::streamInfo(id)->streaming) << "the kernel driver got the block's address";
  EXPECT_TRUE(device->setStreaming(false, 0, 0));
}

TEST_F(KernelDevice, MixerStateAndInputMonitor) {
  const devsim::DeviceId id = plug("mixer");
  const auto device = open(id);
  kernel::MixerState state{};
  EXPECT_TRUE(device->readMixerState(state));
  // The input monitor is available only when the mixer state says it is both present and under
  // host control; switching it on then shows as on in devsim's mixer state.
  const bool available = device->inputMonitorAvailable();
  EXPECT_EQ(available, state.inputMonitorPresent != 0 && state.inputMonitorByHost != 0);
  if (available) {
    EXPECT_TRUE(device->setInputMonitor(true));
    EXPECT_EQ(devsim::mixerState(id)->inputMonitorOn, 1);
  }
  // A generic device has no mixer state to read, so it has no input monitor either.
  const auto plain = open(plug("generic"));
  EXPECT_FALSE(plain->readMixerState(state));
  EXPECT_FALSE(plain->inputMonitorAvailable());
}

} // namespace
