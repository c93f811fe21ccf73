/*
 * Renders the driver list and the full driver report in two forms: aligned text for people and
 * JSON for tools, with each text function mirroring a JSON one over the same fields. Text is built
 * through appendf, a printf-style append into one growing string, while JSON goes through
 * JsonDocument and jsonText, and every output ends with a newline. Both report forms share their
 * device section: each surveyed device, its current format where it has one, its supported rates
 * and every format it offers.
 */
#include "report_output.h"

#include "asio_names.h"
#include "json_text.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Formats into a fixed 512-byte buffer, and vsnprintf truncates anything longer. Each single call
// must therefore stay under that length, long names and paths included. The format attribute lets
// the arguments be checked against the format string.
__attribute__((format(printf, 2, 3))) void appendf(std::string& out, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

} // namespace

std::string driverListText(const std::vector<RegisteredDriver>& drivers) {
  // An empty list gets its own sentence naming the key rather than printing nothing. The JSON form
  // gives an empty array instead.
  if (drivers.empty()) {
    return "No ASIO drivers are registered (HKEY_LOCAL_MACHINE\\SOFTWARE\\ASIO is empty).\n";
  }
  std::string out;
  for (const RegisteredDriver& d : drivers) {
    appendf(out, "%s\n  CLSID        %s\n  Description  %s\n", d.name.c_str(), d.classId.c_str(),
            d.description.c_str());
  }
  return out;
}

std::string driverListJson(const std::vector<RegisteredDriver>& drivers) {
  JsonDocument list = JsonDocument::array();
  for (const RegisteredDriver& d : drivers) {
    list.push_back({{"name", d.name}, {"clsid", d.classId}, {"description", d.description}});
  }
  return jsonText(list) + "\n";
}

namespace {

// Joins the rates with single spaces; for example, {44100, 48000} gives "44100 48000". An empty
// list gives "none".
std::string rateList(const std::vector<std::uint32_t>& rates) {
  std::string out;
  for (const std::uint32_t rate : rates) {
    out += (out.empty() ? "" : " ") + std::to_string(rate);
  }
  return out.empty() ? "none" : out;
}

// A continuous range prints as min..max, for example "8000..96000 Hz". Otherwise the discrete list
// is used, so an empty list reads "none Hz".
std::string ratesOf(const SurveyedFormat& f) {
  return f.continuous ? std::to_string(f.minRate) + ".." + std::to_string(f.maxRate) + " Hz"
                      : rateList(f.rates) + " Hz";
}

void devicesText(std::string& out, const std::vector<SurveyedDevice>& devices) {
  appendf(out, "Devices        %d\n", static_cast<int>(devices.size()));
  for (const SurveyedDevice& d : devices) {
    // Vendor and product ids print as four upper-case hex digits, and a negative family prints as
    // none. The temporary from std::to_string lives until the end of the full expression, so its
    // c_str stays valid for the whole appendf call.
    appendf(out, "  %s / %s (%04X:%04X, family %s)%s\n", d.manufacturer.c_str(), d.product.c_str(),
            d.vendorId, d.productId, d.family < 0 ? "none" : std::to_string(d.family).c_str(),
            d.open ? "" : ", closed");
    appendf(out, "    path         %s\n", d.path.c_str());
    if (d.hasFormat) {
      appendf(out,
              "    format       %u Hz, %u in x %u bits, %u out x %u bits, configuration %u, transfer %u ms\n",
              d.rate, d.inputChannels, d.inputBits, d.outputChannels, d.outputBits, d.configuration,
              d.transferMs);
    }
    // The rates line is always printed, reading "none" when empty, while the format line appears
    // only when hasFormat is set.
    appendf(out, "    rates        %s\n", rateList(d.supportedRates).c_str());
    for (const SurveyedFormat& f : d.formats) {
      // Input is padded to "in " so that the in and out rows keep the same column widths.
      appendf(out, "    offers       Configuration #%u, interface %u, setting %u: %s %u x %u bits, %s\n",
              f.configuration, f.interfaceIndex, f.alternateSetting, f.output ? "out" : "in ", f.channels,
              f.bits, ratesOf(f).c_str());
    }
  }
}

JsonDocument devicesJson(const std::vector<SurveyedDevice>& devices) {
  JsonDocument list = JsonDocument::array();
  for (const SurveyedDevice& d : devices) {
    // Ids go out as plain decimal numbers in JSON, unlike the four-digit hex of the text form.
    JsonDocument device = {{"manufacturer", d.manufacturer},
                           {"product", d.product},
                           {"vendorId", static_cast<int>(d.vendorId)},
                           {"productId", static_cast<int>(d.productId)},
                           {"family", d.family},
                           {"open", d.open},
                           {"path", d.path}};
    // Without a format, the "format" key is left out entirely rather than set to null.
    if (d.hasFormat) {
      device["format"] = {{"rate", d.rate},
                          {"inputChannels", d.inputChannels},
                          {"inputBits", d.inputBits},
                          {"outputChannels", d.outputChannels},
                          {"outputBits", d.outputBits},
                          {"configuration", d.configuration},
                          {"transferMs", d.transferMs}};
    }
    // rates and formats are always present, as arrays that may be empty, so readers need not test
    // whether the keys exist.
    device["rates"] = JsonDocument::array();
    for (const std::uint32_t rate : d.supportedRates) {
      device["rates"].push_back(rate);
    }
    device["formats"] = JsonDocument::array();
    for (const SurveyedFormat& f : d.formats) {
      device["formats"].push_back({{"configuration", f.configuration},
                                   {"interface", f.interfaceIndex},
                                   {"alternateSetting", f.alternateSetting},
                                   {"direction", f.output ? "output" : "input"},
                                   {"channels", f.channels},
                                   {"bits", f.bits},
                                   {"rates", ratesOf(f)}});
    }
    list.push_back(std::move(device));
  }
  return list;
}

} // namespace

std::string reportText(const RegisteredDriver& entry, const DriverReport& r,
                       const std::vector<SurveyedDevice>& devices) {
  std::string out;
  appendf(out, "Driver         %s (registered as \"%s\", CLSID %s)\n", r.name.c_str(), entry.name.c_str(),
          entry.classId.c_str());
  appendf(out, "Version        %d\n", r.version);
  appendf(out, "init           %s\n", r.initResult == ASIOTrue ? "ASIOTrue" : "ASIOFalse");
  appendf(out, "Error text     \"%s\"\n", r.errorMessage.c_str());
  appendf(out, "Channels       %d in, %d out\n", r.inputs, r.outputs);
  for (const DriverReport::Channel& c : r.channels) {
    // A channel whose result is not ASE_OK shows only its error name; its name, type and group are
    // not printed.
    if (c.result != ASE_OK) {
      appendf(out, "  %-6s %2d   %s\n", c.input ? "input" : "output", c.index, errorName(c.result));
      continue;
    }
    appendf(out, "  %-6s %2d   %-20s %-10s group %d%s\n", c.input ? "input" : "output", c.index,
            c.name.c_str(), sampleTypeName(c.type), c.group, c.active ? ", active" : "");
  }
  appendf(out, "Latencies      %d in, %d out (frames)\n", r.inputLatency, r.outputLatency);
  appendf(out, "Buffer sizes   min %d, max %d, preferred %d, granularity %d\n", r.minBufferSize,
          r.maxBufferSize, r.preferredBufferSize, r.bufferGranularity);
  // Rates print with no decimals, so 44100.0 becomes 44100 and a fractional rate is rounded.
  appendf(out, "Sample rate    %.0f Hz\n", r.sampleRate);
  // The label is one space short of the fifteen-column width because each entry adds its own
  // leading space. For example, the line reads "canSampleRate  44100:yes 48000:no".
  out += "canSampleRate ";
  for (const DriverReport::Rate& rate : r.rates) {
    // Any answer other than ASE_OK prints as no. The JSON form keeps the exact error name.
    appendf(out, " %.0f:%s", rate.rate, rate.canSampleRate == ASE_OK ? "yes" : "no");
  }
  out += "\n";
  out += "Clock sources ";
  for (const DriverReport::Clock& c : r.clocks) {
    appendf(out, " %d \"%s\"%s", c.index, c.name.c_str(), c.current ? " (current)" : "");
  }
  out += "\n";
  devicesText(out, devices);
  return out;
}

std::string reportJson(const RegisteredDriver& entry, const DriverReport& r,
                       const std::vector<SurveyedDevice>& devices) {
  JsonDocument report = {{"registeredName", entry.name},
                         {"clsid", entry.classId},
                         {"name", r.name},
                         {"version", r.version},
                         {"init", r.initResult == ASIOTrue},
                         {"errorMessage", r.errorMessage},
                         {"inputs", r.inputs},
                         {"outputs", r.outputs}};
  report["channels"] = JsonDocument::array();
  for (const DriverReport::Channel& c : r.channels) {
    // Unlike the text form, every channel lists its name, type and group even when its result is
    // not ASE_OK.
    report["channels"].push_back({{"direction", c.input ? "input" : "output"},
                                  {"index", c.index},
                                  {"result", errorName(c.result)},
                                  {"name", c.name},
                                  {"type", sampleTypeName(c.type)},
                                  {"active", c.active},
                                  {"group", c.group}});
  }
  report["latencies"] = {{"input", r.inputLatency}, {"output", r.outputLatency}};
  report["bufferSize"] = {{"min", r.minBufferSize},
                          {"max", r.maxBufferSize},
                          {"preferred", r.preferredBufferSize},
                          {"granularity", r.bufferGranularity}};
  report["sampleRate"] = r.sampleRate;
  report["canSampleRate"] = JsonDocument::array();
  for (const DriverReport::Rate& rate : r.rates) {
    report["canSampleRate"].push_back({{"rate", rate.rate}, {"result", errorName(rate.canSampleRate)}});
  }
  report["clockSources"] = JsonDocument::array();
  for (const DriverReport::Clock& c : r.clocks) {
    report["clockSources"].push_back({{"index", c.index}, {"name", c.name}, {"current", c.current}});
  }
  report["devices"] = devicesJson(devices);
  return jsonText(report) + "\n";
}
