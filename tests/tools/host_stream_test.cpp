// `corvanta-host stream`: what it reports (parsed from --json) for each way of streaming, and
// every way it fails, reached through the driver and devsim's devices and faults.
#include "support/tool_system.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

using nlohmann::json;
using tooltest::ProgramRun;
using tooltest::ToolSystem;

namespace {

using HostStream = ToolSystem;

// A run whose every compared input came back bit-exact, and whose counts agree.
void expectCleanLoopback(const json& r, std::size_t inputsCompared) {
  // (The device may still have run short outside what was compared, on a loaded machine.)
  EXPECT_EQ(r["loopbackPassed"], true);
  // One loopback entry per compared input; ASSERT before iterating.
  ASSERT_EQ(r["loopback"].size(), inputsCompared);
  // Each compared input must be found with zero mismatches, with firstMismatch -1 meaning none,
  // some samples compared, and a positive lag.
  for (const json& l : r["loopback"]) {
    EXPECT_EQ(l["found"], true) << l.dump();
    EXPECT_EQ(l["mismatches"], 0) << l.dump();
    EXPECT_GT(l["compared"].get<long long>(), 0);
    EXPECT_EQ(l["firstMismatch"], -1);
    EXPECT_GT(l["lag"].get<long long>(), 0);
  }
  // The sample position counts the frames of every switch after the first.
  EXPECT_EQ(r["samplePosition"], (r["switches"].get<long long>() - 1) * r["bufferSize"].get<long long>());
  // Counts are summed over the histogram's ten bins: intervals lie between consecutive switches,
  // so N switches give N - 1.
  long long binned = 0;
  for (const json& bin : r["intervals"]["histogram"]) {
    binned += bin["count"].get<long long>();
  }
  EXPECT_EQ(r["intervals"]["histogram"].size(), 10u);
  EXPECT_EQ(binned, r["switches"].get<long long>() - 1);
}

// One streaming configuration, with the checks run on its parsed report.
struct StreamCase {
  const char* what;
  std::string devices; // devsim.conf
  // Driver settings stored first, as the control panel stores them.
  std::vector<std::pair<const char*, std::uint32_t>> settings;
  std::vector<std::string> arguments; // after stream --json
  std::function<void(const json&)> check;
};

TEST_F(HostStream, EveryWayOfStreamingComesBackBitExact) {
  const std::vector<StreamCase> cases = {
      {"the normal mode",
       "generic",
       {},
       {"--mode", "4", "--switches", "40"},
       [](const json& r) {
         EXPECT_EQ(r["driver"], "Corvanta ASIO driver");
         EXPECT_EQ(r["rate"], 44100.0);
         EXPECT_EQ(r["bufferSize"], 256);
         EXPECT_EQ(r["inputs"], 2);
         EXPECT_EQ(r["outputs"], 2);
         EXPECT_EQ(r["sampleType"], "Int16LSB");
         // At least the requested count; the run may make more switches.
         EXPECT_GE(r["switches"].get<long long>(), 40);
         EXPECT_GT(r["inputLatency"].get<long long>(), 0);
         EXPECT_GT(r["outputLatency"].get<long long>(), 0);
         EXPECT_EQ(r["outputReadyRefusals"], 1) << "the first outputReady tells the driver the host uses it";
         // An empty string: this run records nothing.
         EXPECT_EQ(r["recording"], "");
         expectCleanLoopback(r, 2);
       }},
      {"rate",
       "generic",
       {},
       {"--rate", "48000", "--switches", "20"},
       [](const json& r) {
         EXPECT_EQ(r["rate"], 48000.0);
         expectCleanLoopback(r, 2);
       }},
      {"rate and buffer",
       "eight-channel",
       {},
       {"--rate", "96000", "--buffer", "512", "--switches", "20"},
       [](const json& r) {
         EXPECT_EQ(r["rate"], 96000.0);
         EXPECT_EQ(r["bufferSize"], 512);
         EXPECT_EQ(r["inputs"], 8);
         // The nominal interval is one buffer period: 512 * 1e6 / 96000, about 5333.3
         // microseconds.
         EXPECT_EQ(r["intervals"]["nominalUs"], 512 * 1e6 / 96000);
         expectCleanLoopback(r, 8);
       }},
      {"some channels",
       "eight-channel",
       {},
       {"--inputs", "3", "--outputs", "2", "--switches", "20"},
       [](const json& r) {
         // Only inputs 0 and 1 are compared, each bringing back an output that this stream plays.
         EXPECT_EQ(r["inputs"], 3);
         EXPECT_EQ(r["outputs"], 2);
         // Input 2 brings back output 2, which this stream does not play.
         expectCleanLoopback(r, 2);
       }},
      {"fewer outputs than inputs",
       "eight-channel",
       {},
       {"--outputs", "3", "--switches", "20"},
       [](const json& r) {
         EXPECT_EQ(r["inputs"], 8);
         // With three outputs, only the first three of the eight inputs are compared, input i
         // against output i.
         expectCleanLoopback(r, 3);
         EXPECT_EQ(r["loopback"][2]["input"], 2);
         EXPECT_EQ(r["loopback"][2]["output"], 2);
       }},
      {"more channels asked than there are",
       "generic",
       {},
       {"--inputs", "9", "--outputs", "9", "--switches", "20"},
       [](const json& r) {
         // A request for 9 channels is clamped to the device's 2.
         EXPECT_EQ(r["inputs"], 2);
         EXPECT_EQ(r["outputs"], 2);
         expectCleanLoopback(r, 2);
       }},
      {"no outputReady",
       "generic",
       {},
       {"--no-output-ready", "--switches", "20"},
       [](const json& r) {
         // With --no-output-ready, outputReady is never called, so nothing is refused.
         EXPECT_EQ(r["outputReadyRefusals"], 0);
         expectCleanLoopback(r, 2);
       }},
      // The 32-frame modes are the real-time run's (scripts/realtime-run.sh): on a loaded
      // machine they starve.
      {"a mode of small buffers",
       "generic",
       {},
       {"--mode", "3", "--switches", "60"},
       [](const json& r) {
         // Mode 3 gives 128 frames, between mode 1's 32 and mode 4's 256.
         EXPECT_EQ(r["bufferSize"], 128);
         expectCleanLoopback(r, 2);
       }},
      {"MME mode",
       "generic",
       {},
       {"--mode", "6", "--switches", "20"},
       [](const json& r) { expectCleanLoopback(r, 2); }},
      // SwapLSBMSB changes only the reported type: the buffers stay little-endian.
      {"the byte-order flag",
       "generic",
       {{"SwapLSBMSB", 1}},
       {"--switches", "20"},
       [](const json& r) {
         // Only the type name changes; the comparison still passes.
         EXPECT_EQ(r["sampleType"], "Int16MSB");
         expectCleanLoopback(r, 2);
       }},
      {"24-bit host samples, 24-bit device",
       "big-endian-24",
       {{"Resolution", 24}},
       {"--switches", "20"},
       [](const json& r) {
         // 24-bit host samples on the 24-bit profile come back whole, unlike the 32-bit case
         // further down.
         EXPECT_EQ(r["sampleType"], "Int24LSB");
         expectCleanLoopback(r, 2);
       }},
      {"a run of a given time",
       "generic",
       {},
       {"--mode", "4", "--seconds", "1"},
       [](const json& r) {
         // More than five switches, with elapsedSeconds reported below 1.0.
         EXPECT_GT(r["switches"].get<long long>(), 5);
         EXPECT_LT(r["elapsedSeconds"].get<double>(), 1.0);
         expectCleanLoopback(r, 2);
       }},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The configuration is replaced for each case; an empty devices string would configure no
    // device.
    configureDevices(c.devices + "\n");
    // Unless a case asks for another, the mode with the largest margins: on a loaded machine
    // the device starves less often.
    storeSetting("PerformanceMode", 5);
    // Resolution and byte order are reset to 16-bit little-endian every case, since stored
    // settings persist and an earlier case's swap or 24 bits would otherwise carry over.
    storeSetting("Resolution", 16);
    storeSetting("SwapLSBMSB", 0);
    // Case settings are stored after the defaults, so they override them.
    for (const auto& [name, value] : c.settings) {
      storeSetting(name, value);
    }
    std::vector<std::string> arguments = c.arguments;
    // Every case demands the loopback check and expects exit 0 from streamJson.
    arguments.push_back("--expect-loopback");
    c.check(streamJson(arguments, 0));
  }
}

TEST_F(HostStream, TheTextReportTellsTheSameRun) {
  configureDevices("generic\n");
  const ProgramRun run = hostStream({"stream", "--switches", "40", "--expect-loopback"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::vector<std::string> lines = run.outLines();
  // Counts the lines that begin with a prefix; each line below must occur exactly once.
  auto starting = [&](const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(starting("Driver          Corvanta ASIO driver"), 1);
  EXPECT_EQ(starting("Stream          44100 Hz, 256 frames, 2 in, 2 out, Int16LSB"), 1);
  EXPECT_EQ(starting("Sample position "), 1);
  EXPECT_EQ(starting("Histogram       (interval / nominal: count)"), 1);
  // The histogram bin for intervals within 0.90 to 1.10 of the nominal one.
  EXPECT_EQ(starting("  0.90-1.10 "), 1);
  // The single refusal from the JSON case, printed with its result code.
  EXPECT_EQ(starting("outputReady     ASE_NotPresent 1 time(s)"), 1);
  EXPECT_EQ(starting("Loopback        input 0 <- output 0: lag "), 1);
  EXPECT_EQ(starting("Loopback        input 1 <- output 1: lag "), 1);
  // One bit-exact line per input of the default 2-in stream.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("0 differ (bit-exact)") != std::string::npos;
                          }),
            2);
  // The verdict is the last line.
  EXPECT_EQ(lines.back(), "Loopback check  PASS");
}

// One refusal, with the whole of stderr compared exactly.
struct StreamFailure {
  const char* what;
  std::string devices;
  std::vector<std::string> arguments;
  int exitCode;
  std::string err; // the whole of stderr
};

// Refusals by the driver exit with 2 and print nothing on stdout; 3 is a failed check and 4 a
// starved device.
TEST_F(HostStream, TheDriverRefusingFailsWithExit2) {
  const std::vector<StreamFailure> cases = {
      {"a rate the device does not offer",
       "generic",
       {"--rate", "12345"},
       2,
       "corvanta-host: the driver cannot run at 12345 Hz\n"},
      {"a rate other than 44100 without a device",
       "",
       {"--rate", "48000"},
       2,
       "corvanta-host: the driver cannot run at 48000 Hz\n"},
      {"no rate at all when the device's descriptors cannot be read",
       "generic fail=0x22000C",
       {"--rate", "44100"},
       2,
       "corvanta-host: the driver cannot run at 44100 Hz\n"},
      {"a buffer beyond what the converters take",
       "generic",
       {"--buffer", "40000"},
       2,
       "corvanta-host: createBuffers failed with ASE_InvalidMode\n"},
  };
  for (const StreamFailure& c : cases) {
    SCOPED_TRACE(c.what);
    configureDevices(c.devices + "\n");
    // --seconds 0.3 bounds the run in case the driver does not refuse.
    std::vector<std::string> arguments = {"stream", "--seconds", "0.3"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = host(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Exact equality, so any extra diagnostic line fails the case.
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// The ramp profile returns something other than what was played: nothing is found, yet the signal
// is neither silent nor starved, and the exit is 3.
TEST_F(HostStream, ADeviceThatSendsSomethingElseFailsTheCheckWithExit3) {
  configureDevices("generic signal=ramp\n");
  const json r = streamJson({"--switches", "40", "--expect-loopback"}, 3);
  EXPECT_EQ(r["loopbackPassed"], false);
  EXPECT_EQ(r["deviceStarved"], false);
  ASSERT_EQ(r["loopback"].size(), 2u);
  EXPECT_EQ(r["loopback"][0]["found"], false);
  EXPECT_EQ(r["loopback"][0]["silent"], false);
  // Without --expect-loopback the same run succeeds and tells the same.
  const json unchecked = streamJson({"--switches", "40"}, 0);
  EXPECT_EQ(unchecked["loopback"][1]["found"], false);
  // Without the flag, the report has no loopbackPassed key at all.
  EXPECT_FALSE(unchecked.contains("loopbackPassed"));
  // The text form of the same checked run also exits with 3.
  const ProgramRun text = hostStream({"stream", "--switches", "40", "--expect-loopback"});
  EXPECT_EQ(text.exitCode, 3);
  EXPECT_NE(text.out.find("Loopback        input 0 <- output 0: the played signal did not come back\n"),
            std::string::npos);
  EXPECT_EQ(text.outLines().back(), "Loopback check  FAIL");
}

TEST_F(HostStream, HostSamplesWiderThanTheDeviceDoNotComeBackWhole) {
  // 32-bit samples through a 24-bit device lose their low byte.
  configureDevices("big-endian-24\n");
  storeSetting("Resolution", 32);
  // The loss fails the check with exit 3, while the type still reads Int32LSB.
  const json r = streamJson({"--switches", "40", "--expect-loopback"}, 3);
  EXPECT_EQ(r["sampleType"], "Int32LSB");
  EXPECT_EQ(r["loopbackPassed"], false);
}

TEST_F(HostStream, AStreamThatNeverStartsReportsNoSwitches) {
  // The kernel driver refuses every stream request: the driver never calls bufferSwitch.
  configureDevices("generic fail=0x220030\n");
  ProgramRun run;
  const json r = streamJson({"--seconds", "0.5", "--expect-loopback"}, 3, &run);
  EXPECT_EQ(r["switches"], 0);
  EXPECT_EQ(r["samplePosition"], 0);
  // Every input is not found and not silent.
  for (const json& l : r["loopback"]) {
    EXPECT_EQ(l["found"], false);
    EXPECT_EQ(l["silent"], false) << "nothing was played, which is not a silent signal";
  }
  // Without --expect-loopback, zero switches still exit 0, and the text explains why.
  const ProgramRun text = host({"stream", "--seconds", "0.5"});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_NE(text.out.find("Sample position 0 frames (the driver called no bufferSwitch)\n"),
            std::string::npos)
      << text.out;
}

// With no device, the run makes no switches and the check fails with exit 3.
TEST_F(HostStream, WithoutADeviceTheDriverCallsNoSwitchesAndTheCheckFails) {
  const json r = streamJson({"--seconds", "0.3", "--expect-loopback"}, 3);
  EXPECT_EQ(r["switches"], 0);
  EXPECT_EQ(r["loopbackPassed"], false);
}

TEST_F(HostStream, AStreamWithNothingToCompareFailsTheCheck) {
  configureDevices("generic\n");
  // An empty comparison list counts as a failure, not a pass.
  const json r = streamJson({"--inputs", "0", "--switches", "20", "--expect-loopback"}, 3);
  EXPECT_EQ(r["inputs"], 0);
  EXPECT_TRUE(r["loopback"].empty());
  // A starved device does not make it a failure a faster machine would pass: still exit 3.
  const ProgramRun text =
      host({"stream", "--outputs", "0", "--busy", "25", "--switches", "20", "--expect-loopback"});
  EXPECT_EQ(text.exitCode, 3);
  EXPECT_EQ(text.outLines().back(), "Loopback check  FAIL");
  EXPECT_NE(
      text.out.find("Loopback        nothing to compare: no input of this stream brings back an output it "
                    "plays\n"),
      std::string::npos)
      << text.out;
}

// Exit 4 is reserved for a starved device; the report names it and gives its underrun bytes and
// periods.
TEST_F(HostStream, AHostTooSlowForTheDeviceFailsWithExit4) {
  configureDevices("generic\n");
  // Every switch takes four buffer periods: the device runs out of playback.
  const json r = streamJson({"--busy", "25", "--switches", "30", "--expect-loopback"}, 4);
  EXPECT_EQ(r["deviceStarved"], true);
  EXPECT_EQ(r["loopbackPassed"], false);
  ASSERT_EQ(r["devices"].size(), 1u);
  EXPECT_GT(r["devices"][0]["underrunBytes"].get<long long>(), 0);
  EXPECT_GT(r["devices"][0]["periods"].get<long long>(), 0);
  const ProgramRun text = host({"stream", "--busy", "25", "--switches", "30", "--expect-loopback"});
  EXPECT_EQ(text.exitCode, 4);
  // The final verdict line adds the reason for the failure.
  EXPECT_EQ(text.outLines().back(),
            "Loopback check  FAIL (the device ran short: the machine did not keep up)");
}

} // namespace
