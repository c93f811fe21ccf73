// `corvanta-host info`: what the driver reports through IASIO and what the kernel driver offers,
// with simulated devices present, absent, several, and failing.
#include "support/tool_system.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

using nlohmann::json;
using tooltest::ProgramRun;
using tooltest::ToolSystem;

namespace {

// Fixture with helpers that run the info command in JSON or text form and check the run, so each
// test only inspects the report it gets back.
class HostInfo : public ToolSystem {
protected:
  // Runs `info --json` with any extra arguments and parses stdout. The checks are EXPECT, so a
  // failed run still reaches the parse; json::parse throws on output that is not JSON, and the
  // framework reports that as a failure of the calling test.
  json infoJson(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"info", "--json"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const ProgramRun run = host(arguments);
    // Stderr is streamed into the failure message, so a refused run shows its reason.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // In JSON mode stderr must stay empty; any diagnostic there fails the test.
    EXPECT_EQ(run.err, "");
    return json::parse(run.out);
  }
  // Text form: only the exit code is checked. It returns stdout as lines for exact matching with
  // has.
  std::vector<std::string> infoText() {
    const ProgramRun run = host({"info"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.outLines();
  }
  // Matches whole lines, not substrings, so the column padding is tested too: "Devices        0"
  // needs exactly those spaces.
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// The path the report must give for the generic profile, compared verbatim by two tests; the
// doubled backslashes are C++ escapes.
const char* const kGenericPath =
    "\\\\?\\usb#vid_4e11&pid_0001#devsim0001#{a7d2f4c8-1e36-4b5a-9c07-6f2e8b4d3c19}";

// With no device configured, init stays true while errorMessage carries the not-found text, and
// the driver falls back to two by two at 44100 Hz.
TEST_F(HostInfo, WithoutADeviceTheDriverStillLoadsWithTwoByTwoAt44100) {
  const json report = infoJson();
  EXPECT_EQ(report["name"], "Corvanta ASIO driver");
  EXPECT_EQ(report["registeredName"], "Corvanta ASIO driver");
  EXPECT_EQ(report["version"], 3217);
  EXPECT_EQ(report["init"], true);
  EXPECT_EQ(report["errorMessage"], "USB hardware not found.");
  EXPECT_EQ(report["inputs"], 2);
  EXPECT_EQ(report["outputs"], 2);
  EXPECT_EQ(report["sampleRate"], 44100.0);
  EXPECT_TRUE(report["devices"].empty());
  // Every probed rate other than 44100 must answer ASE_NoClock, so the fallback accepts exactly
  // one rate; dump() names the entry that fails.
  for (const json& rate : report["canSampleRate"]) {
    EXPECT_EQ(rate["result"], rate["rate"] == 44100.0 ? "ASE_OK" : "ASE_NoClock") << rate.dump();
  }
  const std::vector<std::string> text = infoText();
  EXPECT_TRUE(has(text, "Devices        0"));
  EXPECT_TRUE(has(text, "Channels       2 in, 2 out"));
}

// Three profiles, one per line of the configuration text; the report lists the devices in that
// order.
TEST_F(HostInfo, ReportsTheDriverAndEveryDeviceItsKernelDriverOffers) {
  configureDevices("generic\norin-unit4\nrenamed-1\n");
  const json report = infoJson();
  // The driver still has two inputs and two outputs although three devices are present.
  EXPECT_EQ(report["inputs"], 2);
  EXPECT_EQ(report["outputs"], 2);
  // ASSERT stops the test before the indexed loop below can read past a shorter array.
  ASSERT_EQ(report["channels"].size(), 4u);
  // Inputs come before outputs in the array, so entry i of this list pairs with channel i of the
  // report.
  const std::vector<std::pair<std::string, std::string>> channels = {{"input", "USB Input #0"},
                                                                     {"input", "USB Input #1"},
                                                                     {"output", "Corvanta #12"},
                                                                     {"output", "Corvanta #2"}};
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const json& channel = report["channels"][i];
    EXPECT_EQ(channel["direction"], channels[i].first);
    EXPECT_EQ(channel["name"], channels[i].second);
    EXPECT_EQ(channel["result"], "ASE_OK");
    EXPECT_EQ(channel["type"], "Int16LSB");
    // At default settings all four channels report the same 16-bit little-endian type and none is
    // active.
    EXPECT_EQ(channel["active"], false);
  }
  EXPECT_EQ(report["bufferSize"]["granularity"], -1);
  // ASSERT before indexing; the first source is the one marked current.
  ASSERT_EQ(report["clockSources"].size(), 2u);
  EXPECT_EQ(report["clockSources"][0]["name"], "external");
  EXPECT_EQ(report["clockSources"][0]["current"], true);
  EXPECT_EQ(report["clockSources"][1]["name"], "internal");
  // With a device present, the accepted rates are exactly the four that the generic device lists
  // under "rates" below; every other rate still answers ASE_NoClock.
  for (const json& rate : report["canSampleRate"]) {
    const bool offered = rate["rate"] == 44100.0 || rate["rate"] == 48000.0 || rate["rate"] == 88200.0 ||
                         rate["rate"] == 96000.0;
    EXPECT_EQ(rate["result"], offered ? "ASE_OK" : "ASE_NoClock") << rate.dump();
  }

  const json& devices = report["devices"];
  // ASSERT before indexing devices[0] to devices[2].
  ASSERT_EQ(devices.size(), 3u);
  const json& generic = devices[0];
  EXPECT_EQ(generic["manufacturer"], "Devsim");
  EXPECT_EQ(generic["product"], "Devsim Generic 2x2");
  EXPECT_EQ(generic["vendorId"], 0x4E11);
  EXPECT_EQ(generic["productId"], 0x0001);
  // A family of -1 is printed as "family none" in the text form checked below.
  EXPECT_EQ(generic["family"], -1);
  EXPECT_EQ(generic["open"], true);
  EXPECT_EQ(generic["path"], kGenericPath);
  // The current format as an object; transferMs 2 appears in text as "transfer 2 ms".
  EXPECT_EQ(generic["format"], json::parse(R"({"rate": 44100, "inputChannels": 2, "inputBits": 16,
      "outputChannels": 2, "outputBits": 16, "configuration": 0, "transferMs": 2})"));
  EXPECT_EQ(generic["rates"], json::parse("[44100, 48000, 88200, 96000]"));
  // Each entry in formats is one configuration, interface and alternate setting, with its
  // direction, channel count, bit depth and rates as one string.
  ASSERT_EQ(generic["formats"].size(), 4u);
  EXPECT_EQ(generic["formats"][1], json::parse(R"({"configuration": 0, "interface": 1, "alternateSetting": 2,
      "direction": "output", "channels": 2, "bits": 24, "rates": "44100 48000 88200 96000 Hz"})"));
  EXPECT_EQ(generic["formats"][2]["direction"], "input");

  // For the later devices only identity fields are checked: this one has its own vendor ID and
  // family 0.
  EXPECT_EQ(devices[1]["product"], "Corvanta Orin");
  EXPECT_EQ(devices[1]["vendorId"], 0x2F1C);
  EXPECT_EQ(devices[1]["family"], 0);
  // The third profile reports a manufacturer label of its own next to the product name.
  EXPECT_EQ(devices[2]["manufacturer"], "OEM Label");
  EXPECT_EQ(devices[2]["product"], "Corvanta Nano");

  const std::vector<std::string> text = infoText();
  // Each line must appear somewhere in the text output, in any order. IDs print as four uppercase
  // hex digits, so 0x4E11 and 0x0001 become "4E11:0001", and canSampleRate prints the JSON
  // verdicts as yes or no.
  for (const char* line :
       {"Driver         Corvanta ASIO driver (registered as \"Corvanta ASIO driver\", CLSID "
        "{5C3E8A21-7D4B-4F19-A6C2-3B8E9D0F1A64})",
        "Version        3217", "init           ASIOTrue", "Error text     \"USB hardware not found.\"",
        "Channels       2 in, 2 out", "  input   0   USB Input #0         Int16LSB   group 0",
        "  output  0   Corvanta #12         Int16LSB   group 0", "Sample rate    44100 Hz",
        "canSampleRate  8000:no 11025:no 16000:no 22050:no 32000:no 44100:yes 48000:yes 88200:yes 96000:yes "
        "176400:no 192000:no",
        "Clock sources  0 \"external\" (current) 1 \"internal\"", "Devices        3",
        "  Devsim / Devsim Generic 2x2 (4E11:0001, family none)",
        "    format       44100 Hz, 2 in x 16 bits, 2 out x 16 bits, configuration 0, transfer 2 ms",
        "    rates        44100 48000 88200 96000",
        "    offers       Configuration #0, interface 2, setting 2: in  2 x 24 bits, 44100 48000 88200 96000 "
        "Hz",
        "  Corvanta / Corvanta Orin (2F1C:0110, family 0)",
        "  OEM Label / Corvanta Nano (3A71:0010, family none)"}) {
    // The message names the missing line, so one failure shows which of the many lines differs.
    EXPECT_TRUE(has(text, line)) << "missing: " << line;
  }
}

// Eight-channel is configured first, and the driver takes its 8 in, 8 out layout.
TEST_F(HostInfo, ShowsContinuousRangesAndTheCurrentDevicesChannels) {
  configureDevices("eight-channel\nmulti-config\n");
  const json report = infoJson();
  EXPECT_EQ(report["inputs"], 8);
  EXPECT_EQ(report["outputs"], 8);
  // Index 15 is the last of 8 inputs plus 8 outputs, so it is the eighth output.
  EXPECT_EQ(report["channels"][15]["name"], "Corvanta #8");
  ASSERT_EQ(report["devices"].size(), 2u);
  const json& multi = report["devices"][1];
  // The device lists only two rates, yet its fifth format offers a continuous range, which is
  // printed as "low..high Hz" and not as a list.
  EXPECT_EQ(multi["rates"], json::parse("[44100, 48000]"));
  ASSERT_EQ(multi["formats"].size(), 8u);
  EXPECT_EQ(multi["formats"][4]["configuration"], 2);
  EXPECT_EQ(multi["formats"][4]["rates"], "8000..96000 Hz");
  EXPECT_TRUE(
      has(infoText(),
          "    offers       Configuration #2, interface 1, setting 1: out 2 x 16 bits, 8000..96000 Hz"));
}

// Devices come from repeated --device flags instead of configureDevices, in the order of the
// flags.
TEST_F(HostInfo, ADevicePluggedFromTheCommandLineIsSurveyedAndUsed) {
  const json report = infoJson({"--device", "eight-channel", "--device", "inputs-only"});
  ASSERT_EQ(report["devices"].size(), 2u);
  EXPECT_EQ(report["devices"][0]["product"], "Devsim Eight");
  // The inputs-only profile reports zero output channels, while the driver's eight inputs still
  // come from the first device.
  EXPECT_EQ(report["devices"][1]["format"]["outputChannels"], 0);
  EXPECT_EQ(report["inputs"], 8);
}

TEST_F(HostInfo, ADeviceThatCannotBeOpenedIsListedClosedWithoutNames) {
  // The survey's open fails once; the driver's own open after it succeeds.
  configureDevices("generic fail-open=1\n");
  const json report = infoJson();
  // The closed device keeps its path but has empty names, no format key, and empty rates and
  // formats.
  ASSERT_EQ(report["devices"].size(), 1u);
  const json& device = report["devices"][0];
  EXPECT_EQ(device["open"], false);
  EXPECT_EQ(device["path"], kGenericPath);
  EXPECT_EQ(device["product"], "");
  // contains() tests that the key is absent, which is not the same as null or an empty object.
  EXPECT_FALSE(device.contains("format"));
  EXPECT_TRUE(device["rates"].empty());
  EXPECT_TRUE(device["formats"].empty());
  const std::vector<std::string> text = infoText();
  // Empty names leave a lone " / " with spaces around it, the IDs print as zeros, and ", closed"
  // is appended.
  EXPECT_TRUE(has(text, "   /  (0000:0000, family none), closed"));
}

TEST_F(HostInfo, ADeviceWhoseFormatRequestFailsHasNoFormatAndTheDriverNoInputs) {
  configureDevices("generic fail=0x220014\n");
  const json report = infoJson();
  const json& device = report["devices"][0];
  EXPECT_EQ(device["open"], true);
  // The format key is missing while all four formats are still listed, so the format query fails
  // without affecting the descriptor survey.
  EXPECT_FALSE(device.contains("format"));
  EXPECT_EQ(device["formats"].size(), 4u);
  // The driver without a format report: no inputs, two simulated outputs.
  EXPECT_EQ(report["inputs"], 0);
  EXPECT_EQ(report["outputs"], 2);
  const std::vector<std::string> text = infoText();
  // rfind(prefix, 0) == 0 is a starts-with test: no line may begin with "    format ", so the line
  // is left out rather than printed empty.
  EXPECT_TRUE(std::none_of(text.begin(), text.end(),
                           [](const std::string& line) { return line.rfind("    format ", 0) == 0; }));
}

// Resolution picks the width and SwapLSBMSB picks the byte order: 24 with swap 1 gives Int24MSB.
TEST_F(HostInfo, TheByteOrderFlagAndTheResolutionSetTheReportedSampleType) {
  configureDevices("generic\n");
  const std::vector<std::tuple<std::uint32_t, std::uint32_t, const char*>> cases = {
      {16, 0, "Int16LSB"}, {24, 0, "Int24LSB"}, {32, 0, "Int32LSB"},
      {16, 1, "Int16MSB"}, {24, 1, "Int24MSB"}, {32, 1, "Int32MSB"}};
  // Stored settings persist between runs, and each pass overwrites both, so no case inherits the
  // previous pass's value.
  for (const auto& [resolution, swap, type] : cases) {
    storeSetting("Resolution", resolution);
    storeSetting("SwapLSBMSB", swap);
    const json report = infoJson();
    // Every channel, input or output, must carry the same type.
    for (const json& channel : report["channels"]) {
      EXPECT_EQ(channel["type"], type) << resolution << " bits, swap " << swap;
    }
  }
}

TEST_F(HostInfo, TheStoredPerformanceModeSetsThePreferredBufferSize) {
  configureDevices("generic\n");
  // Mode 1 gives a preferred buffer of 32 frames and mode 4 gives 256.
  EXPECT_EQ(infoJson({"--mode", "1"})["bufferSize"]["preferred"], 32);
  EXPECT_EQ(infoJson({"--mode", "4"})["bufferSize"]["preferred"], 256);
  // The mode stays stored for later runs.
  EXPECT_EQ(infoJson({"--mode", "1"})["bufferSize"]["preferred"], 32);
  // Without --mode the stored mode applies, so the report is still 32.
  EXPECT_EQ(infoJson()["bufferSize"]["preferred"], 32);
}

} // namespace
