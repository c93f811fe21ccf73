// corvanta-host: an ASIO test host. It lists the registered drivers, loads one through COM
// the way ASIO hosts do, prints everything it reports, and streams through it.
#include <driver/host/driver_identity.h>
#include <driver/host/registry_key.h>

#include "device_survey.h"
#include "driver_list.h"
#include "driver_report.h"
#include "loaded_driver.h"
#include "report_output.h"
#include "simulator_control.h"
#include "stream_command.h"

#if !defined(_WIN32)
#include <winapi/include/emu/kxemu.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kDefaultDriver = "Corvanta ASIO driver";

void usage(std::FILE* out) {
  std::fprintf(
      out,
      "Usage: corvanta-host [--root DIR] COMMAND [OPTIONS]\n"
      "An ASIO test host: finds drivers the way hosts do, shows what they report and streams\n"
      "through them.\n"
      "\n"
      "Commands:\n"
      "  list [--json]            the drivers under HKEY_LOCAL_MACHINE\\SOFTWARE\\ASIO\n"
      "  info [--json]            create the driver through COM, call init and print its name,\n"
      "                           version, error text, channels, latencies, buffer sizes, sample\n"
      "                           rates and clock sources, and the devices the kernel driver offers\n"
      "  stream [--json]          stream through the driver and report switch timing, the sample\n"
      "                           position and, with a loopback device, whether what came back\n"
      "                           equals what was played\n"
      "\n"
      "Options of info and stream:\n"
      "  --driver NAME            the driver (default \"%s\")\n"
      "  --device PROFILE         plug a simulated device of this profile first (repeatable);\n"
      "                           profiles: generic, outputs-only, inputs-only, eight-channel, ...\n"
      "  --mode 1..6              store the driver's performance mode (PerformanceMode) first\n"
      "Options of stream:\n"
      "  --rate HZ                set this sample rate first\n"
      "  --buffer FRAMES          buffer size (default: the driver's preferred size)\n"
      "  --inputs N, --outputs N  use the first N channels (default: all)\n"
      "  --seconds S              run for S seconds (default 5)\n"
      "  --switches N             run until N buffer switches\n"
      "  --signal sine|FILE.wav   what to play (default sine: 250 Hz x channel number, half scale);\n"
      "                           a file: 16-, 24-, 32-bit PCM or 32-bit float, looped\n"
      "  --record FILE.wav        write what the inputs delivered\n"
      "  --no-output-ready        do not call outputReady\n"
      "  --busy MS                spend MS milliseconds in every bufferSwitch, as a host that cannot\n"
      "                           keep up does\n"
      "  --expect-loopback        fail unless every input brings back its output bit-exact: exit 3,\n"
      "                           or 4 when the simulated device ran short (the machine was too slow);\n"
      "                           a signal silent throughout cannot show it and fails too\n"
      "\n"
      "  --root DIR               the emulated system root (Linux; else $KX_SYSTEM_ROOT or the\n"
      "                           per-user default)\n"
      "  --help                   this text\n",
      kDefaultDriver);
}

struct Options {
  std::string command;
  std::string driver = kDefaultDriver;
  std::vector<std::string> devices;
  std::int32_t mode = 0;
  bool json = false;
  StreamOptions stream;
};

// A decimal number of at least 0 (rates and seconds may have a fraction); nullopt for
// anything else, infinities included.
std::optional<double> number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || !(value >= 0)) {
    return std::nullopt;
  }
  return value;
}

// A whole number from `least` to `most`, decimal digits only.
std::optional<std::int64_t> whole(const std::string& text, std::int64_t least, std::int64_t most) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const std::int64_t value = std::strtoll(text.c_str(), nullptr, 10);
  if (value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

// False with a message on stderr for arguments that make no sense.
bool parse(int argc, char** argv, Options& o, bool& help) {
  constexpr std::int64_t kInt32Max = 0x7fffffff;
  struct WholeOption {
    const char* name;
    std::int64_t least;
    std::int64_t most;
    std::function<void(std::int64_t)> store;
  };
  const WholeOption wholeOptions[] = {
      {"--buffer", 0, kInt32Max, [&](std::int64_t v) { o.stream.bufferSize = static_cast<std::int32_t>(v); }},
      {"--inputs", 0, kInt32Max, [&](std::int64_t v) { o.stream.inputs = static_cast<std::int32_t>(v); }},
      {"--outputs", 0, kInt32Max, [&](std::int64_t v) { o.stream.outputs = static_cast<std::int32_t>(v); }},
      {"--switches", 0, INT64_C(1) << 40, [&](std::int64_t v) { o.stream.switches = v; }},
      {"--mode", 1, 6, [&](std::int64_t v) { o.mode = static_cast<std::int32_t>(v); }},
      {"--busy", 0, 10000, [&](std::int64_t v) { o.stream.busyMs = static_cast<std::int32_t>(v); }},
  };
  const std::vector<std::string> valued = {"--driver", "--device",  "--signal", "--record",
                                           "--rate",   "--seconds", "--root"};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto wholeOption = std::find_if(std::begin(wholeOptions), std::end(wholeOptions),
                                          [&](const WholeOption& w) { return arg == w.name; });
    const bool wantsValue =
        wholeOption != std::end(wholeOptions) || std::find(valued.begin(), valued.end(), arg) != valued.end();
    if (wantsValue && i + 1 >= argc) {
      std::fprintf(stderr, "corvanta-host: %s wants a value (see --help)\n", arg.c_str());
      return false;
    }
    const std::string value = wantsValue ? argv[++i] : std::string();
    if (wholeOption != std::end(wholeOptions)) {
      const std::optional<std::int64_t> parsed = whole(value, wholeOption->least, wholeOption->most);
      if (!parsed) {
        std::fprintf(stderr, "corvanta-host: %s wants a whole number from %lld to %lld, not \"%s\"\n",
                     arg.c_str(), static_cast<long long>(wholeOption->least),
                     static_cast<long long>(wholeOption->most), value.c_str());
        return false;
      }
      wholeOption->store(*parsed);
    } else if (arg == "--rate" || arg == "--seconds") {
      const std::optional<double> parsed = number(value);
      if (!parsed) {
        std::fprintf(stderr, "corvanta-host: %s wants a number, not \"%s\"\n", arg.c_str(), value.c_str());
        return false;
      }
      (arg == "--rate" ? o.stream.rate : o.stream.seconds) = *parsed;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--no-output-ready") {
      o.stream.outputReady = false;
    } else if (arg == "--expect-loopback") {
      o.stream.expectLoopback = true;
    } else if (arg == "--driver") {
      o.driver = value;
    } else if (arg == "--device") {
      o.devices.push_back(value);
    } else if (arg == "--signal") {
      o.stream.signal = value;
    } else if (arg == "--record") {
      o.stream.record = value;
    } else if (arg == "--root") {
#if defined(_WIN32)
      std::fprintf(stderr, "corvanta-host: --root applies to the emulated system only; ignored\n");
#else
      kxemu::setSystemRoot(value);
#endif
    } else if (o.command.empty() && (arg == "list" || arg == "info" || arg == "stream")) {
      o.command = arg;
    } else {
      std::fprintf(stderr, "corvanta-host: unexpected argument \"%s\" (see --help)\n", arg.c_str());
      return false;
    }
  }
  o.stream.json = o.json;
  return true;
}

// Plugs the simulated devices the options ask for; false with a message when it cannot.
bool plugDevices(const std::vector<std::string>& profiles) {
  if (profiles.empty()) {
    return true;
  }
  SimulatorControl simulator;
  std::string why;
  if (!simulator.available(why)) {
    std::fprintf(stderr, "corvanta-host: no simulated devices: %s\n", why.c_str());
    return false;
  }
  for (const std::string& profile : profiles) {
    if (simulator.plug(profile) == 0) {
      std::fprintf(stderr, "corvanta-host: no simulated device profile \"%s\"\n", profile.c_str());
      return false;
    }
  }
  return true;
}

std::optional<RegisteredDriver> findDriver(const std::string& name) {
  for (const RegisteredDriver& entry : registeredDrivers()) {
    if (entry.name == name) {
      return entry;
    }
  }
  std::fprintf(stderr, "corvanta-host: no ASIO driver named \"%s\" is registered (try: corvanta-host list)\n",
               name.c_str());
  return std::nullopt;
}

int listDrivers(const Options& options) {
  const std::vector<RegisteredDriver> drivers = registeredDrivers();
  std::fputs((options.json ? driverListJson(drivers) : driverListText(drivers)).c_str(), stdout);
  return 0;
}

int showInfo(const RegisteredDriver& entry, const Options& options) {
  // The survey opens each device and closes it again before the driver opens it.
  const std::vector<SurveyedDevice> devices = surveyDevices();
  std::string error;
  const LoadedDriver loaded(entry, error);
  if (loaded.driver() == nullptr) {
    std::fprintf(stderr, "corvanta-host: cannot create \"%s\": %s\n", entry.name.c_str(), error.c_str());
    return 2;
  }
  const DriverReport report = collectReport(*loaded.driver(), nullptr);
  std::fputs((options.json ? reportJson(entry, report, devices) : reportText(entry, report, devices)).c_str(),
             stdout);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  if (!parse(argc, argv, options, help)) {
    return 1;
  }
  if (help || options.command.empty()) {
    usage(help ? stdout : stderr);
    return help ? 0 : 1;
  }
  if (options.command == "list") {
    return listDrivers(options);
  }
  if (!plugDevices(options.devices)) {
    return 1;
  }
  if (options.mode != 0 && !KxRegistryKey(KxString(kSettingsPath))
                                .writeDword("PerformanceMode", static_cast<std::uint32_t>(options.mode))) {
    std::fprintf(stderr, "corvanta-host: cannot store the performance mode\n");
    return 1;
  }
  const std::optional<RegisteredDriver> entry = findDriver(options.driver);
  if (!entry) {
    return 2;
  }
  return options.command == "info" ? showInfo(*entry, options) : runStream(*entry, options.stream);
}
