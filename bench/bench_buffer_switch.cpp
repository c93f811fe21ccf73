// One buffer switch as the driver does it, without the host's callback: the clock's tick,
// the capture ring into the host's input halves, the output halves into the playback ring.
// 8 channels x 32 frames of 24 bits both ways, on a simulated device. Beside it the same
// switch without the conversion members, its pieces alone, and memcpy of the bytes it moves;
// every switch figure is also printed as a multiple of that memcpy's time ("times_memcpy").
#include <devsim/include/devsim.h>
#include <driver/device/kernel_audio_device.h>
#include <driver/device/stream_ring.h>
#include <driver/host/driver_identity.h>
#include <driver/host/host_halves.h>
#include <driver/host/registry_key.h>
#include <driver/stream/stream_clock.h>
#include <winapi/include/emu/kxemu.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kChannels = 8;
constexpr std::int32_t kFrames = 32;
constexpr std::int32_t kBits = 24;
constexpr std::uint32_t kBlockBytes = kChannels * kFrames * 3;

struct SwitchRig {
  SwitchRig() {
    char pattern[] = "/tmp/corvanta-bench-root-XXXXXX";
    root = mkdtemp(pattern);
    kxemu::setSystemRoot(root);
    devsim::reset();
    devsim::setClockMode(devsim::ClockMode::Stepped);
    const devsim::DeviceId id = devsim::plug("eight-channel");
    device = std::make_unique<KernelAudioDevice>(KxString(devsim::device(id)->devicePath.c_str()), id);
    device->initialise(KxRegistryKey(KxString(kSettingsPath)));
    device->setFormat({96000, kChannels, kBits, kChannels, kBits, 0});
    device->setupConverters(kFrames);
    device->setStreaming(true, 1000, kFrames);
    inputs.allocate(kBits, kFrames, kChannels);
    outputs.allocate(kBits, kFrames, kChannels);
    clock.reset(kFrames, 96000, 64);
  }
  ~SwitchRig() {
    device.reset();
    devsim::reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  // What the kernel driver would have done by the next wake-up: a block to capture, room
  // to play. Plain release stores, as the kernel's own writes cost the switch nothing.
  void refill() {
    kernel::StreamBlock& block = device->streamBlock();
    kernel::shared(block.capture.fillCount).store(kernel::kRingCapacity, std::memory_order_release);
    kernel::shared(block.playback.fillCount).store(0, std::memory_order_release);
  }

  std::string root;
  std::unique_ptr<KernelAudioDevice> device;
  HostHalves inputs;
  HostHalves outputs;
  StreamClock clock;
  std::uint8_t transfer[kBlockBytes] = {};
};

void countBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBlockBytes * 2);
}

// Runs one step of the switch after each wake-up's worth of kernel work.
template <typename Step>
void afterEachRefill(benchmark::State& state, Step step) {
  SwitchRig rig;
  for (auto _ : state) {
    rig.refill();
    step(rig, rig.device->streamBlock());
    benchmark::ClobberMemory();
  }
}

void BM_BufferSwitch(benchmark::State& state) {
  afterEachRefill(state, [](SwitchRig& rig, kernel::StreamBlock&) {
    rig.clock.tick(StreamClock::systemTimeNs());
    rig.device->transferInput(rig.inputs.described(0), kChannels, false);
    rig.device->transferOutput(rig.outputs.described(0), kChannels, false);
  });
  countBytes(state);
}

// The same switch with the conversion members left out: what is left is the clock and the
// rings, the part of the switch that is not the converters'.
void BM_SwitchWithoutConversion(benchmark::State& state) {
  afterEachRefill(state, [](SwitchRig& rig, kernel::StreamBlock& block) {
    rig.clock.tick(StreamClock::systemTimeNs());
    readCapture(block.capture, rig.transfer, kBlockBytes);
    writeOutputBlock(block, rig.transfer, kBlockBytes);
  });
  countBytes(state);
}

void BM_SystemTime(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(StreamClock::systemTimeNs());
  }
}

void BM_ClockTick(benchmark::State& state) {
  afterEachRefill(state,
                  [](SwitchRig& rig, kernel::StreamBlock&) { rig.clock.tick(StreamClock::systemTimeNs()); });
}

void BM_CaptureRead(benchmark::State& state) {
  afterEachRefill(state, [](SwitchRig& rig, kernel::StreamBlock& block) {
    readCapture(block.capture, rig.transfer, kBlockBytes);
  });
}

void BM_PlaybackWrite(benchmark::State& state) {
  afterEachRefill(state, [](SwitchRig& rig, kernel::StreamBlock& block) {
    writeOutputBlock(block, rig.transfer, kBlockBytes);
  });
}

// Not part of the switch: what the streaming thread reads from the block before each one.
void BM_StatusRead(benchmark::State& state) {
  SwitchRig rig;
  StreamStatus status;
  for (auto _ : state) {
    rig.device->readStatus(status);
    benchmark::DoNotOptimize(status);
  }
}

// The bytes a switch moves, copied once each way.
void BM_MemcpyOfASwitch(benchmark::State& state) {
  std::vector<std::uint8_t> from(kBlockBytes * 2, 1);
  std::vector<std::uint8_t> to(kBlockBytes * 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBlockBytes);
    std::memcpy(to.data() + kBlockBytes, from.data() + kBlockBytes, kBlockBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  countBytes(state);
}

// The console report with one more column: each benchmark's CPU time over memcpy's, per kind
// of result (single run, mean, median, ...). CPU time, as for the bytes per second: on a
// shared machine the wall clock also counts the other programs' turns. Memcpy runs first, so
// its time is known before the others'.
class MemcpyMultipleReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown = runs;
    for (Run& run : shown) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_unit != benchmark::StatisticUnit::kTime) {
        continue; // the coefficient of variation is no time
      }
      const double time = run.GetAdjustedCPUTime();
      if (run.run_name.function_name == "BM_MemcpyOfASwitch") {
        memcpyTimes_[run.aggregate_name] = time;
      } else if (const auto copy = memcpyTimes_.find(run.aggregate_name);
                 copy != memcpyTimes_.end() && copy->second > 0) {
        run.counters["times_memcpy"] = time / copy->second;
      }
    }
    ConsoleReporter::ReportRuns(shown);
  }

private:
  std::map<std::string, double> memcpyTimes_;
};

} // namespace

BENCHMARK(BM_MemcpyOfASwitch);
BENCHMARK(BM_BufferSwitch);
BENCHMARK(BM_SwitchWithoutConversion);
BENCHMARK(BM_SystemTime);
BENCHMARK(BM_ClockTick);
BENCHMARK(BM_CaptureRead);
BENCHMARK(BM_PlaybackWrite);
BENCHMARK(BM_StatusRead);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  MemcpyMultipleReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
