/*
 * Turns a PanelReport into either a readable summary or a JSON document with the same content: the
 * driver's name and its controlPanel answer, each registry value the run wrote with its old and
 * new text, each device's format before and after the run, whether a reset was asked for, and the
 * pictures taken. Devices are matched across the run by interface path and listed from the before
 * survey, so a device that appears only afterwards is not shown. A device that is gone afterwards
 * shows as gone in the text and as null in the JSON.
 */
#include "panel_report.h"

#include "asio_names.h"
#include "json_text.h"

#include <cstdio>

namespace {

// A device without a format reads "no format". panelText compares these strings as text, so two
// formatless states count as unchanged.
std::string formatText(const SurveyedDevice& d) {
  if (!d.hasFormat) {
    return "no format";
  }
  char text[160];
  std::snprintf(text, sizeof text, "%u Hz, %u in x %u bits, %u out x %u bits, configuration %u", d.rate,
                d.inputChannels, d.inputBits, d.outputChannels, d.outputBits, d.configuration);
  return text;
}

JsonDocument formatJson(const SurveyedDevice& d) {
  if (!d.hasFormat) {
    return nullptr;
  }
  return {{"rate", d.rate},
          {"inputChannels", d.inputChannels},
          {"inputBits", d.inputBits},
          {"outputChannels", d.outputChannels},
          {"outputBits", d.outputBits},
          {"configuration", d.configuration}};
}

// The same device after the run, by its interface path; null when it is gone.
const SurveyedDevice* afterwards(const PanelReport& r, const SurveyedDevice& before) {
  // The first device after the run with the same path is the match. A path missing afterwards
  // makes the device count as gone.
  for (const SurveyedDevice& d : r.devicesAfter) {
    if (d.path == before.path) {
      return &d;
    }
  }
  return nullptr;
}

// An empty text means the value did not exist on that side of the change, so it prints as (none)
// here and as null in the JSON.
std::string valueOrNone(const std::string& text) { return text.empty() ? "(none)" : text; }

JsonDocument valueOrNull(const std::string& text) {
  return text.empty() ? JsonDocument() : JsonDocument(text);
}

} // namespace

std::string panelText(const PanelReport& r) {
  std::string out = "Driver          " + r.driverName + "\n";
  out += "controlPanel    " + std::string(errorName(r.result)) + "\n";
  if (r.settings.empty()) {
    out += "Settings        none written\n";
  }
  // Only the first change carries the Settings label. Later ones are indented by the same sixteen
  // spaces, so the names line up under it.
  for (std::size_t i = 0; i < r.settings.size(); ++i) {
    const SettingChange& c = r.settings[i];
    out += std::string(i == 0 ? "Settings        " : "                ") + c.name + ": " +
           valueOrNone(c.before) + " -> " + valueOrNone(c.after) + "\n";
  }
  for (const SurveyedDevice& before : r.devicesBefore) {
    const SurveyedDevice* after = afterwards(r, before);
    const std::string was = formatText(before);
    const std::string now = after != nullptr ? formatText(*after) : "gone";
    // Formats are compared by their rendered text. For example, 48000 Hz before and 44100 Hz after
    // prints "was -> now", while identical text prints "unchanged" followed by the current format.
    out += "Device format   " + before.product + ": " +
           (was == now ? "unchanged, " + now : was + " -> " + now) + "\n";
  }
  // Only whether a reset request came is shown, not how many arrived.
  out += r.resetRequests > 0
             ? "Reset request   yes: the driver asked the host to reset it (kAsioResetRequest)\n"
             : "Reset request   no\n";
  for (const std::string& picture : r.pictures) {
    out += "Picture         " + picture + "\n";
  }
  return out;
}

std::string panelJson(const PanelReport& r) {
  JsonDocument settings = JsonDocument::array();
  for (const SettingChange& c : r.settings) {
    settings.push_back(
        {{"name", c.name}, {"before", valueOrNull(c.before)}, {"after", valueOrNull(c.after)}});
  }
  JsonDocument devices = JsonDocument::array();
  for (const SurveyedDevice& before : r.devicesBefore) {
    const SurveyedDevice* after = afterwards(r, before);
    devices.push_back({{"product", before.product},
                       {"path", before.path},
                       {"before", formatJson(before)},
                       {"after", after != nullptr ? formatJson(*after) : JsonDocument()}});
  }
  JsonDocument pictures = JsonDocument::array();
  for (const std::string& picture : r.pictures) {
    pictures.push_back(picture);
  }
  const JsonDocument document = {
      {"driver", r.driverName}, {"controlPanel", errorName(r.result)},   {"settingsWritten", settings},
      {"devices", devices},     {"resetRequested", r.resetRequests > 0}, {"pictures", pictures}};
  return jsonText(document) + "\n";
}
