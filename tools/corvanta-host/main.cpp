// corvanta-host: an ASIO test host. It lists the registered drivers, loads one through COM
// the way ASIO hosts do, prints everything it reports, and streams through it.
#include <driver/host/driver_identity.h>
#include <driver/host/registry_key.h>

#include "device_survey.h"
#include "driver_list.h"
#include "driver_report.h"
#include "loaded_driver.h"
#include "panel_command.h"
#include "report_output.h"
#include "simulator_control.h"
#include "stream_command.h"

#if !defined(_WIN32)
#include <winapi/include/emu/kxemu.h>
#endif

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The driver used when --driver is absent; the usage text shows it as the default.
constexpr const char* kDefaultDriver = "Corvanta ASIO driver";

// Called with stdout for --help (exit 0) and with stderr when no command was given (exit 1).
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
      "  panel [--json]           create the driver through COM, call init, create buffers and open\n"
      "                           its control panel from the host window's message loop, as a host\n"
      "                           does; when it closes, print the controlPanel result, the settings\n"
      "                           the driver wrote (values under its Settings key, before -> after),\n"
      "                           each device's format before -> after and whether the driver asked\n"
      "                           the host to reset it (kAsioResetRequest)\n"
      "\n"
      "Options of info, stream and panel:\n"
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
      "Options of panel (Linux, on the emulated window system; on Windows the dialog is shown for\n"
      "you to use and the results follow when you close it):\n"
      "  --script FILE            play this input script against the dialog, from another thread,\n"
      "                           waiting for the dialog's thread to be idle before every step:\n"
      "                             move X Y | click X Y [left|right|middle] | drag X1 Y1 X2 Y2 |\n"
      "                             key KEY (RETURN, ESCAPE, TAB, DOWN, ALT+F4, ...) | type TEXT |\n"
      "                             wait MS | snapshot FILE.png [frame|client|screen] | close\n"
      "                           with X Y in the dialog's client area; a relative snapshot FILE is\n"
      "                           taken in the current folder; the whole script is checked first\n"
      "  --png PREFIX             a picture of each page the user can reach, PREFIX-usb.png,\n"
      "                           PREFIX-asio.png, PREFIX-about.png and, with the devices that bring\n"
      "                           them, -controls, -orin, -pyxis; taken when the dialog opens, before\n"
      "                           the script, which then starts on the USB page\n"
      "                           The dialog closes by the script (OK, RETURN or ESCAPE apply what was\n"
      "                           chosen; close, like the window's close box, also makes the driver ask\n"
      "                           for a reset); a script that leaves it open has it closed through its\n"
      "                           window; without a script it is closed with its OK button\n"
      "\n"
      "  --root DIR               the emulated system root (Linux; else $KX_SYSTEM_ROOT or the\n"
      "                           per-user default)\n"
      "  --help                   this text\n"
      "\n"
      "Exit codes: 0 done; 1 arguments, a profile, a signal, a recording, a script or a picture that\n"
      "cannot be used (a script with the line at fault); 2 the driver refused (panel: the\n"
      "controlPanel result was not ASE_OK); 3 and 4 the loopback check of stream (see above).\n",
      kDefaultDriver);
}

// The checked command line. Its stream and panel parts are handed whole to runStream and runPanel.
struct Options {
  std::string command;
  std::string driver = kDefaultDriver;
  std::vector<std::string> devices;
  // 0 means --mode was not given, so main leaves the stored PerformanceMode unchanged.
  std::int32_t mode = 0;
  bool json = false;
  StreamOptions stream;
  PanelOptions panel;
};

// A decimal number of at least 0 (rates and seconds may have a fraction); nullopt for
// anything else, infinities included.
std::optional<double> number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // This rejects empty text, trailing characters ("12abc"), infinities and negatives. !(value >=
  // 0) also rejects NaN, because every comparison with NaN is false.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || !(value >= 0)) {
    return std::nullopt;
  }
  return value;
}

// A whole number from `least` to `most`, decimal digits only.
std::optional<std::int64_t> whole(const std::string& text, std::int64_t least, std::int64_t most) {
  // At most 18 digits keeps the value below the int64 maximum, so strtoll cannot overflow. Signs,
  // spaces and decimal points all fail the digit test.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const std::int64_t value = std::strtoll(text.c_str(), nullptr, 10);
  if (value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

// The option's value as the command line gave it; CLI11 collects, the checks are ours so
// the messages stay the host's own.
struct RawValues {
  std::map<std::string, std::string> given;
  std::vector<std::string> devices;
  std::string command;
  bool json = false;
  bool noOutputReady = false;
  bool expectLoopback = false;
};

// The option named by a CLI11 error about a value that is missing ("--rate: 1 required ...").
std::string optionOf(const CLI::ParseError& error) {
  const std::string message = error.what();
  // Keeps the text before the first colon, so "--rate: 1 required" gives "--rate"; a message with
  // no colon is returned whole.
  return message.substr(0, message.find(':'));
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
  // Each numeric option paired with its accepted range and a setter. The range appears in the
  // error, so --mode 7 gives "wants a whole number from 1 to 6".
  const WholeOption wholeOptions[] = {
      {"--buffer", 0, kInt32Max, [&](std::int64_t v) { o.stream.bufferSize = static_cast<std::int32_t>(v); }},
      {"--inputs", 0, kInt32Max, [&](std::int64_t v) { o.stream.inputs = static_cast<std::int32_t>(v); }},
      {"--outputs", 0, kInt32Max, [&](std::int64_t v) { o.stream.outputs = static_cast<std::int32_t>(v); }},
      {"--switches", 0, INT64_C(1) << 40, [&](std::int64_t v) { o.stream.switches = v; }},
      {"--mode", 1, 6, [&](std::int64_t v) { o.mode = static_cast<std::int32_t>(v); }},
      {"--busy", 0, 10000, [&](std::int64_t v) { o.stream.busyMs = static_cast<std::int32_t>(v); }},
  };
  RawValues raw;
  CLI::App app("", "corvanta-host");
  app.set_help_flag(); // the usage is the host's own, and help waits until every argument holds
  app.allow_windows_style_options(false);
  app.allow_extras(); // reported below as unexpected, in the host's words
  app.add_flag("-h,--help", help);
  app.add_flag("--json", raw.json);
  app.add_flag("--no-output-ready", raw.noOutputReady);
  app.add_flag("--expect-loopback", raw.expectLoopback);
  app.add_option("--device", raw.devices)->allow_extra_args(false); // one profile each time
  // Options taking a value are collected as raw text, so the checks below can word their own
  // errors; the table's whole-number options are appended to this list.
  std::vector<std::string> valued = {"--driver",  "--signal", "--record", "--rate",
                                     "--seconds", "--root",   "--script", "--png"};
  for (const WholeOption& w : wholeOptions) {
    valued.emplace_back(w.name);
  }
  for (const std::string& name : valued) {
    // A repeated option keeps its last value, so --rate 44100 --rate 48000 means 48000.
    app.add_option(name, raw.given[name])->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  // The first bare word is taken as the command; later bare words end up among the extras.
  app.add_option("command", raw.command);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ArgumentMismatch& e) {
    std::fprintf(stderr, "corvanta-host: %s wants a value (see --help)\n", optionOf(e).c_str());
    return false;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "corvanta-host: %s (see --help)\n", e.what());
    return false;
  }
  // allow_extras keeps unknown arguments here instead of failing the parse.
  std::vector<std::string> unexpected = app.remaining();
  // An unknown command word is placed first, so it is the one reported.
  if (!raw.command.empty() && raw.command != "list" && raw.command != "info" && raw.command != "stream" &&
      raw.command != "panel") {
    unexpected.insert(unexpected.begin(), raw.command);
  }
  if (!unexpected.empty()) {
    std::fprintf(stderr, "corvanta-host: unexpected argument \"%s\" (see --help)\n",
                 unexpected.front().c_str());
    return false;
  }
  for (const WholeOption& w : wholeOptions) {
    // app.count tells an absent option apart from a given one. Absent options keep their defaults,
    // while an empty given value fails the check below.
    if (app.count(w.name) == 0) {
      continue;
    }
    const std::string& value = raw.given[w.name];
    const std::optional<std::int64_t> parsed = whole(value, w.least, w.most);
    if (!parsed) {
      std::fprintf(stderr, "corvanta-host: %s wants a whole number from %lld to %lld, not \"%s\"\n", w.name,
                   static_cast<long long>(w.least), static_cast<long long>(w.most), value.c_str());
      return false;
    }
    w.store(*parsed);
  }
  // Rates and seconds may have a fraction, so they go through number rather than whole.
  for (const char* name : {"--rate", "--seconds"}) {
    if (app.count(name) == 0) {
      continue;
    }
    const std::optional<double> parsed = number(raw.given[name]);
    if (!parsed) {
      std::fprintf(stderr, "corvanta-host: %s wants a number, not \"%s\"\n", name, raw.given[name].c_str());
      return false;
    }
    (std::string(name) == "--rate" ? o.stream.rate : o.stream.seconds) = *parsed;
  }
  // Setting the root happens during parsing, before any registry or driver access in main.
  if (app.count("--root") > 0) {
#if defined(_WIN32)
    std::fprintf(stderr, "corvanta-host: --root applies to the emulated system only; ignored\n");
#else
    kxemu::setSystemRoot(raw.given["--root"]);
#endif
  }
  if (app.count("--driver") > 0) {
    o.driver = raw.given["--driver"];
  }
  o.command = raw.command;
  o.devices = raw.devices;
  o.json = raw.json;
  // Signal and record keep the defaults set in StreamOptions unless they were given.
  o.stream.signal = app.count("--signal") > 0 ? raw.given["--signal"] : o.stream.signal;
  o.stream.record = app.count("--record") > 0 ? raw.given["--record"] : o.stream.record;
  o.stream.outputReady = !raw.noOutputReady;
  o.stream.expectLoopback = raw.expectLoopback;
  // --json is copied into both sets of sub-options, since runStream and runPanel see only their
  // own options.
  o.stream.json = o.json;
  // An empty script or prefix means that option was not given.
  o.panel.script = app.count("--script") > 0 ? raw.given["--script"] : "";
  o.panel.pngPrefix = app.count("--png") > 0 ? raw.given["--png"] : "";
  o.panel.json = o.json;
  return true;
}

// Plugs the simulated devices the options ask for; false with a message when it cannot.
bool plugDevices(const std::vector<std::string>& profiles) {
  // Without profiles, no simulator is needed, so its absence is no error.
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
    // A return of 0 is treated as an unknown profile. The loop stops at the first one, and the
    // profiles after it are not plugged.
    if (simulator.plug(profile) == 0) {
      std::fprintf(stderr, "corvanta-host: no simulated device profile \"%s\"\n", profile.c_str());
      return false;
    }
  }
  return true;
}

std::optional<RegisteredDriver> findDriver(const std::string& name) {
  // The first registered driver whose name matches exactly, case included, is used.
  for (const RegisteredDriver& entry : registeredDrivers()) {
    if (entry.name == name) {
      return entry;
    }
  }
  // main turns this nullopt into exit code 2.
  std::fprintf(stderr, "corvanta-host: no ASIO driver named \"%s\" is registered (try: corvanta-host list)\n",
               name.c_str());
  return std::nullopt;
}

// main calls this before plugging devices or storing a mode, so list never touches the simulator
// or the driver's settings.
int listDrivers(const Options& options) {
  const std::vector<RegisteredDriver> drivers = registeredDrivers();
  std::fputs((options.json ? driverListJson(drivers) : driverListText(drivers)).c_str(), stdout);
  return 0;
}

int showInfo(const RegisteredDriver& entry, const Options& options) {
  // The survey opens each device and closes it again before the driver opens it.
  const std::vector<SurveyedDevice> devices = surveyDevices();
  std::string error;
  // loaded lives to the end of the function, so the driver object stays created while its report
  // is formatted and printed.
  const LoadedDriver loaded(entry, error);
  if (loaded.driver() == nullptr) {
    reportCreateFailure(entry, error);
    // Exit 2 marks a driver that could not be created, as it does for a driver that refuses.
    return 2;
  }
  const DriverReport report = collectReport(*loaded.driver(), nullptr);
  // The same report is printed either way; --json chooses JSON or text.
  std::fputs((options.json ? reportJson(entry, report, devices) : reportText(entry, report, devices)).c_str(),
             stdout);
  return 0;
}

} // namespace

// The order matters: parse, then help, then list, then simulated devices, then the performance
// mode, then the driver lookup. This way the driver finds the devices and the mode in place when
// it is created.
int main(int argc, char** argv) {
  Options options;
  bool help = false;
  if (!parse(argc, argv, options, help)) {
    return 1;
  }
  // --help is honoured only after every argument has passed its checks; a bad argument exits 1
  // even when --help is given.
  if (help || options.command.empty()) {
    usage(help ? stdout : stderr);
    return help ? 0 : 1;
  }
  if (options.command == "list") {
    return listDrivers(options);
  }
  // Devices are plugged before the driver is looked up or created, so info, stream and panel all
  // see them.
  if (!plugDevices(options.devices)) {
    return 1;
  }
  // A mode of 0 skips the write; any other value is stored under the Settings key before the
  // driver loads.
  if (options.mode != 0 && !KxRegistryKey(KxString(kSettingsPath))
                                .writeDword("PerformanceMode", static_cast<std::uint32_t>(options.mode))) {
    std::fprintf(stderr, "corvanta-host: cannot store the performance mode\n");
    return 1;
  }
  const std::optional<RegisteredDriver> entry = findDriver(options.driver);
  if (!entry) {
    // An unregistered driver name counts as the driver refusing, so the exit code is 2.
    return 2;
  }
  if (options.command == "panel") {
    return runPanel(*entry, options.panel);
  }
  // Only info or stream can reach here, because parse rejects any other command word and panel
  // returned above.
  return options.command == "info" ? showInfo(*entry, options) : runStream(*entry, options.stream);
}
