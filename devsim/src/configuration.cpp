/*
 * Parses configuration text into the devices to plug in and a list of problems. Each line has its
 * '#' comment cut off and must then start with a profile name that the caller's `knownProfile`
 * accepts, followed by whitespace-separated key=value settings. applySetting puts each setting
 * onto a ConfiguredDevice, with numberIn and requestFaultIn parsing the numbers inside values. Bad
 * lines and bad settings are recorded as "line N: ..." strings, and parsing goes on.
 */
#include "configuration.h"

#include <winapi/include/winapi.h>

#include <charconv>
#include <cstdint>
#include <sstream>

namespace devsim {
namespace {

std::optional<CaptureSignal> signalNamed(const std::string& name) {
  // Names must match exactly, so "Sine" is rejected.
  if (name == "loopback") {
    return CaptureSignal::Loopback;
  }
  if (name == "ramp") {
    return CaptureSignal::Ramp;
  }
  if (name == "sine") {
    return CaptureSignal::Sine;
  }
  if (name == "silence") {
    return CaptureSignal::Silence;
  }
  return std::nullopt;
}

// Decimal, or hexadecimal after "0x" (request codes are written that way).
std::optional<std::uint32_t> numberIn(const std::string& text) {
  // The prefix counts only with at least one character after it, so "0x" alone is read as decimal
  // and fails at 'x'. "0x1F" gives 31, while "12a" fails because parsing stops before the end. A
  // value past 32 bits fails with result_out_of_range.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  std::uint32_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
  if (error != std::errc() || stop != end || begin == end) {
    return std::nullopt;
  }
  return value;
}

// "CODE" (fails every time) or "CODE:TIMES"; CODE 0 stands for any request.
std::optional<RequestFault> requestFaultIn(const std::string& text) {
  const auto colon = text.find(':');
  // With no colon, substr(0, npos) takes the whole text and the fault repeats UINT32_MAX times.
  // "0x10:3" gives code 16 failing 3 times, and "5:0" is rejected.
  const std::optional<std::uint32_t> code = numberIn(text.substr(0, colon));
  const std::optional<std::uint32_t> times = colon == std::string::npos
                                                 ? std::optional<std::uint32_t>(UINT32_MAX)
                                                 : numberIn(text.substr(colon + 1));
  if (!code || !times || *times == 0) {
    return std::nullopt;
  }
  return RequestFault{*code, *times, ERROR_GEN_FAILURE, std::nullopt};
}

// One "key=value" setting; false when it is not one of ours.
bool applySetting(const std::string& setting, ConfiguredDevice& device) {
  const auto equals = setting.find('=');
  const std::string key = setting.substr(0, equals);
  // Without '=' the value is empty, and every key below rejects an empty value.
  const std::string value = equals == std::string::npos ? std::string() : setting.substr(equals + 1);
  if (key == "version") {
    // A bad value also clears a good value given earlier for the same key, and a bad fail-open
    // value resets the count to 0.
    device.interfaceVersion = numberIn(value);
    return device.interfaceVersion.has_value();
  }
  if (key == "signal") {
    device.signal = signalNamed(value);
    return device.signal.has_value();
  }
  if (key == "fail") {
    const std::optional<RequestFault> fault = requestFaultIn(value);
    if (fault) {
      device.requestFaults.push_back(*fault);
    }
    return fault.has_value();
  }
  if (key == "fail-open") {
    const std::optional<std::uint32_t> times = numberIn(value);
    device.failedOpens = times.value_or(0);
    return times.has_value();
  }
  return false;
}

} // namespace

Configuration parseConfiguration(std::istream& text,
                                 const std::function<bool(const std::string&)>& knownProfile) {
  Configuration configuration;
  std::string line;
  // Blank and comment lines are counted too, so the numbers in messages match the lines of the
  // file.
  for (int number = 1; std::getline(text, line); ++number) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    ConfiguredDevice device;
    // A line that is empty once its comment is cut has no first word and is skipped without a
    // problem.
    if (!(words >> device.profile)) {
      continue;
    }
    const std::string where = "line " + std::to_string(number) + ": ";
    // An unknown profile drops the whole line, settings included.
    if (!knownProfile(device.profile)) {
      configuration.problems.push_back(where + "unknown profile " + device.profile);
      continue;
    }
    for (std::string setting; words >> setting;) {
      if (!applySetting(setting, device)) {
        configuration.problems.push_back(where + "unknown setting " + setting);
      }
    }
    // The device is kept even when some of its settings were bad; those settings are simply left
    // unset.
    configuration.devices.push_back(device);
  }
  return configuration;
}

} // namespace devsim
