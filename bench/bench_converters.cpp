// Every conversion member on every instruction set this machine runs, one buffer of 8
// channels × 256 frames, next to memcpy of the same stream bytes. Each member's rate is
// also printed as a share of that memcpy's ("of_memcpy") and, on the vector sets, as a
// multiple of the scalar member's ("of_scalar"), so the table needs no arithmetic afterwards.
// Dithered members run scalar on every set and are listed once.
#include <abi/kernel.h>
#include <driver/stream/convert_members.h>
#include <driver/stream/sample_converter.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr int kChannels = 8;
constexpr int kFrames = 256;

struct Device {
  const char* name;
  int bits;
  bool bigEndian24;
  bool msbLsbMid24;
};
constexpr Device kDevices[] = {
    {"D16", 16, false, false},  {"D20", 20, false, false},  {"D24", 24, false, false},
    {"D24be", 24, true, false}, {"D24mix", 24, true, true}, {"D32", 32, false, false},
};
constexpr int kHostWidths[] = {16, 24, 32};

std::int32_t streamBytes(int deviceBits) { return kChannels * kFrames * kernel::bytesPerSample(deviceBits); }

// The converter as the buffer switch calls it: on halves described once, and on a stream
// with the slack that a ring's block and the transfer buffer have after them.
struct Rig {
  SampleConverter converter;
  std::vector<std::uint8_t> stream;
  std::vector<ChannelBuffer> host;
  std::uint8_t* samples[kChannels] = {};
  HostChannels described;

  Rig(const Device& device, int hostBits, ConversionPath path)
      : stream(static_cast<std::size_t>(streamBytes(device.bits) + kStreamSlack)), host(kChannels) {
    converter.setup(stream.data(), kChannels, device.bits, kFrames, device.bigEndian24, device.msbLsbMid24,
                    false);
    converter.usePath(path);
    for (std::size_t i = 0; i < stream.size(); ++i) {
      stream[i] = static_cast<std::uint8_t>(i * 37);
    }
    for (ChannelBuffer& buffer : host) {
      buffer.allocate(hostBits, kFrames);
      for (int i = 0; i < buffer.size(); ++i) {
        buffer.data()[i] = static_cast<std::uint8_t>(i * 53);
      }
    }
    described = describeChannels(host.data(), kChannels, samples);
  }
};

template <bool Capture>
void convert(benchmark::State& state, Device device, int hostBits, bool dither, ConversionPath path) {
  Rig rig(device, hostBits, path);
  for (auto _ : state) {
    const bool done = Capture ? rig.converter.toHost(rig.stream.data(), rig.described, dither)
                              : rig.converter.fromHost(rig.described, rig.stream.data(), dither);
    benchmark::DoNotOptimize(done);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * rig.converter.byteCount());
}

void copy(benchmark::State& state, std::int32_t bytes) {
  std::vector<std::uint8_t> from(static_cast<std::size_t>(bytes), 0x5A);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

// Stream bytes of every registered benchmark, by name; memcpy's own are listed apart.
std::map<std::string, std::int32_t> bytesOf;
std::map<std::string, std::int32_t> memcpyBytesOf;
// The scalar run of each vector member's pair of formats, by the vector member's name.
std::map<std::string, std::string> scalarOf;

std::string memcpyName(std::int32_t bytes) { return "Memcpy/" + std::to_string(bytes) + "B"; }

const char* pathName(ConversionPath path) {
  constexpr const char* kNames[] = {"scalar", "sse2", "ssse3", "avx2"};
  return kNames[static_cast<int>(path)];
}

std::string memberName(bool capture, const Device& device, int hostBits, bool dither, ConversionPath path) {
  const std::string host = "H" + std::to_string(hostBits);
  return std::string(capture ? "ToHost/" : "FromHost/") +
         (capture ? device.name + (">" + host) : host + ">" + device.name) + "/" +
         (dither ? "dither" : pathName(path));
}

template <class Member>
Member memberOf(bool capture, const Device& device, int hostBits, bool dither, ConversionPath path) {
  const DeviceFormat format = deviceFormatOf(device.bits, device.bigEndian24, device.msbLsbMid24);
  if constexpr (std::is_same_v<Member, ToHostMember>) {
    return capture ? findToHostMember(format, hostBits, dither, kChannels, path) : nullptr;
  } else {
    return capture ? nullptr : findFromHostMember(format, hostBits, dither, kChannels, path);
  }
}

// Whether two lookups give different members, in the direction asked for.
bool differ(bool capture, const Device& device, int hostBits, bool dither1, ConversionPath path1,
            bool dither2, ConversionPath path2) {
  return memberOf<ToHostMember>(capture, device, hostBits, dither1, path1) !=
             memberOf<ToHostMember>(capture, device, hostBits, dither2, path2) ||
         memberOf<FromHostMember>(capture, device, hostBits, dither1, path1) !=
             memberOf<FromHostMember>(capture, device, hostBits, dither2, path2);
}

void registerMember(bool capture, const Device& device, int hostBits, bool dither, ConversionPath path) {
  const std::string name = memberName(capture, device, hostBits, dither, path);
  bytesOf[name] = streamBytes(device.bits);
  if (path != ConversionPath::Scalar) {
    scalarOf[name] = memberName(capture, device, hostBits, false, ConversionPath::Scalar);
  }
  benchmark::RegisterBenchmark(name.c_str(), capture ? &convert<true> : &convert<false>, device, hostBits,
                               dither, path);
}

void registerAll() {
  for (int bits : {16, 24, 32}) {
    const std::int32_t bytes = streamBytes(bits);
    memcpyBytesOf[memcpyName(bytes)] = bytes;
    benchmark::RegisterBenchmark(memcpyName(bytes).c_str(), &copy, bytes);
  }
  for (bool capture : {true, false}) {
    for (const Device& device : kDevices) {
      for (int hostBits : kHostWidths) {
        registerMember(capture, device, hostBits, false, ConversionPath::Scalar);
        // A set is listed where it has a member of its own.
        for (int set = 1; set <= static_cast<int>(machinePath()); ++set) {
          const auto path = static_cast<ConversionPath>(set);
          const auto narrower = static_cast<ConversionPath>(set - 1);
          if (differ(capture, device, hostBits, false, path, false, narrower)) {
            registerMember(capture, device, hostBits, false, path);
          }
        }
        // A dithered member is listed only where the tables dither: elsewhere the lookup
        // gives the plain member for both.
        if (differ(capture, device, hostBits, true, ConversionPath::Scalar, false, ConversionPath::Scalar)) {
          registerMember(capture, device, hostBits, true, ConversionPath::Scalar);
        }
      }
    }
  }
}

// The console report with two more columns: the member's rate over memcpy's for the same
// bytes and over its scalar member's, per kind of result (single run, mean, median, ...).
// Memcpy is registered first and each scalar member before its vector ones, so their rates
// are known when the others are reported.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown = runs;
    for (Run& run : shown) {
      const std::string& name = run.run_name.function_name;
      const auto rate = run.counters.find("bytes_per_second");
      if (rate == run.counters.end()) {
        continue;
      }
      if (const auto copy = memcpyBytesOf.find(name); copy != memcpyBytesOf.end()) {
        memcpyRates_[{copy->second, run.aggregate_name}] = rate->second.value;
      } else if (const auto member = bytesOf.find(name); member != bytesOf.end()) {
        memberRates_[{name, run.aggregate_name}] = rate->second.value;
        const auto copyRate = memcpyRates_.find({member->second, run.aggregate_name});
        if (copyRate != memcpyRates_.end() && copyRate->second > 0) {
          run.counters["of_memcpy"] = rate->second.value / copyRate->second;
        }
        const auto scalar = scalarOf.find(name);
        const auto scalarRate = scalar == scalarOf.end()
                                    ? memberRates_.end()
                                    : memberRates_.find({scalar->second, run.aggregate_name});
        if (scalarRate != memberRates_.end() && scalarRate->second > 0) {
          run.counters["of_scalar"] = rate->second.value / scalarRate->second;
        }
      }
    }
    ConsoleReporter::ReportRuns(shown);
  }

private:
  std::map<std::pair<std::int32_t, std::string>, double> memcpyRates_;
  std::map<std::pair<std::string, std::string>, double> memberRates_;
};

} // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
