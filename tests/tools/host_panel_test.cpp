// `corvanta-host panel` on the emulated window system: scripts played against the driver's
// real control panel on a simulated Orin device with a mixer, and what the tool reports the
// driver applied (parsed from --json); the pictures it writes; the ways it refuses.
#include <winapi/include/emu/input_control.h>

#include "support/tool_system.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

using nlohmann::json;
using tooltest::ProgramRun;
using tooltest::ToolSystem;

namespace {

// The device's pages give five tabs, 84 pixels wide from x = 2.
constexpr const char* kAsioTab = "click 128 54\n";
// Clicks on the ASIO tab and presses UP; the first case below expects PerformanceMode to go from
// unset to "3" after this.
constexpr const char* kLatencyOneFaster = "click 60 204\nkey UP\n";
// Used without a tab click, so it acts on the page the panel opens on.
constexpr const char* kRate48k = "click 25 212\n";
// This button also serves as cancel, as the Escape case below shows.
constexpr const char* kOk = "click 387 298\n";

// Every test starts with one device, configured from the mixer profile.
class HostPanel : public ToolSystem {
protected:
  void SetUp() override {
    ToolSystem::SetUp();
    configureDevices("orin-mixer");
  }

  // An empty script passes no --script, a case the tool notes on stderr; the arguments in `more`
  // go after the script's.
  ProgramRun panel(const std::string& script, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"panel", "--json"};
    if (!script.empty()) {
      // The temporary stream is flushed and closed at the end of this statement, before host runs
      // the tool.
      std::ofstream(file("panel.script")) << script;
      arguments.insert(arguments.end(), {"--script", file("panel.script")});
    }
    arguments.insert(arguments.end(), more.begin(), more.end());
    return host(arguments);
  }
};

// Formats one settingsWritten entry from JSON dumps, so an unset value reads null and a string
// keeps its quotes: null -> "3". Returns "" when the setting was not written.
std::string written(const json& report, const std::string& name) {
  for (const json& change : report["settingsWritten"]) {
    if (change["name"] == name) {
      return change["before"].dump() + " -> " + change["after"].dump();
    }
  }
  return "";
}

// One scripted session: a label for the trace, the script text, and the checks run on the parsed
// report.
struct PanelCase {
  const char* what;
  std::string script;
  std::function<void(const json&)> check;
};

TEST_F(HostPanel, WhatTheUserChoseIsWhatTheDriverApplied) {
  const std::vector<PanelCase> cases = {
      {"latency mode changed: stored, and the host asked to reset",
       std::string(kAsioTab) + kLatencyOneFaster + kOk,
       [](const json& r) {
         // Exactly one setting is written, and none other.
         EXPECT_EQ(r["settingsWritten"].size(), 1u) << r["settingsWritten"].dump();
         EXPECT_EQ(written(r, "PerformanceMode"), "null -> \"3\"");
         // A latency change stores a setting but leaves the device's format as it was.
         EXPECT_EQ(r["devices"][0]["after"], r["devices"][0]["before"]);
         EXPECT_EQ(r["resetRequested"], true);
       }},
      {"sample rate changed: the device's format set, and the host asked to reset",
       std::string(kRate48k) + kOk,
       [](const json& r) {
         // A rate change stores no setting; only the device's format changes.
         EXPECT_EQ(r["settingsWritten"].size(), 0u) << r["settingsWritten"].dump();
         EXPECT_EQ(r["devices"][0]["before"]["rate"], 44100);
         // Copies the format from before and changes only the rate, so a change to any other field
         // fails the comparison.
         json expected = r["devices"][0]["before"];
         expected["rate"] = 48000;
         EXPECT_EQ(r["devices"][0]["after"], expected);
         EXPECT_EQ(r["resetRequested"], true);
       }},
      {"a change taken back and left with Escape (the OK button is also the cancel button)",
       std::string(kRate48k) + "click 45 192\nkey ESCAPE\n",
       [](const json& r) {
         EXPECT_EQ(r["settingsWritten"].size(), 0u) << r["settingsWritten"].dump();
         EXPECT_EQ(r["devices"][0]["after"], r["devices"][0]["before"]);
         EXPECT_EQ(r["resetRequested"], false);
       }},
      {"closed through its window: nothing written, yet the driver asks for a reset", "close\n",
       [](const json& r) {
         EXPECT_EQ(r["settingsWritten"].size(), 0u) << r["settingsWritten"].dump();
         EXPECT_EQ(r["devices"][0]["after"], r["devices"][0]["before"]);
         EXPECT_EQ(r["resetRequested"], true);
       }},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // One system for all: what a case stores stays, and no later case changes it again.
    const ProgramRun run = panel(c.script);
    // ASSERT also keeps json::parse from reading the output of a failed run.
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    const json report = json::parse(run.out);
    EXPECT_EQ(report["driver"], "Corvanta ASIO driver");
    EXPECT_EQ(report["controlPanel"], "ASE_OK");
    ASSERT_EQ(report["devices"].size(), 1u);
    // The product name of the mixer profile.
    EXPECT_EQ(report["devices"][0]["product"], "Corvanta Orin M");
    c.check(report);
  }
}

// Without --json the same rate change prints a fixed five-line report; "none written" because a
// rate change stores no setting.
TEST_F(HostPanel, TheTextReportShowsTheSameChange) {
  std::ofstream(file("rate.script")) << kRate48k << kOk;
  const ProgramRun run = host({"panel", "--script", file("rate.script")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "Driver          Corvanta ASIO driver\n"
            "controlPanel    ASE_OK\n"
            "Settings        none written\n"
            "Device format   Corvanta Orin M: 44100 Hz, 2 in x 16 bits, 2 out x 16 bits, configuration 0 "
            "-> 48000 Hz, 2 in x 16 bits, 2 out x 16 bits, configuration 0\n"
            "Reset request   yes: the driver asked the host to reset it (kAsioResetRequest)\n");
}

// --png writes one picture per page, named prefix-page.png, and the script's snapshot adds one
// more; the report lists them in that order.
TEST_F(HostPanel, PicturesShowEveryPageTheUserCanReach) {
  const std::string prefix = file("page");
  const std::string shot = file("after-script.png");
  const ProgramRun run = panel("snapshot " + shot + " client\n" + kOk, {"--png", prefix});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const json report = json::parse(run.out);
  std::vector<std::string> expected;
  // This device's pages, in tab order.
  for (const char* page : {"usb", "asio", "about", "controls", "orin"}) {
    expected.push_back(prefix + "-" + page + ".png");
  }
  expected.push_back(shot);
  EXPECT_EQ(report["pictures"], json(expected));
  // The page of a device family that is not attached must not be written.
  EXPECT_FALSE(std::filesystem::exists(prefix + "-pyxis.png")) << "no Pyxis device, no Pyxis page";
  std::vector<kxemu::Picture> pages;
  // i + 1 < size skips the last entry, the client-area snapshot, which is checked separately
  // below.
  for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
    kxemu::Picture picture;
    ASSERT_TRUE(kxemu::readPicture(expected[i], picture)) << expected[i];
    pages.push_back(picture);
    // The dialog with its frame: wider and taller than its 424 x 312 client area.
    EXPECT_GT(picture.width, 424) << expected[i];
    EXPECT_GT(picture.height, 312) << expected[i];
    // All page pictures must be as wide as the first one.
    EXPECT_EQ(picture.width, pages.front().width);
    // Compares each new page with every earlier one, so any two identical pages fail.
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_NE(pages[j].pixels, picture.pixels) << expected[j] << " and " << expected[i] << " show the same";
    }
  }
  // The script starts on the first page again: its client-area picture is the USB page's.
  kxemu::Picture client;
  // The snapshot must be exactly the client area, the 424 x 312 that the framed pages exceed.
  ASSERT_TRUE(kxemu::readPicture(shot, client));
  EXPECT_EQ(client.width, 424);
  EXPECT_EQ(client.height, 312);
}

TEST_F(HostPanel, WithoutAScriptThePanelOpensAndClosesUnchanged) {
  const ProgramRun run = panel("");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // With neither --script nor --png the run still succeeds; stderr only notes it.
  EXPECT_NE(run.err.find("no --script or --png"), std::string::npos) << run.err;
  const json report = json::parse(run.out);
  EXPECT_EQ(report["settingsWritten"].size(), 0u);
  EXPECT_EQ(report["resetRequested"], false);
}

// One refusal: the arguments after "panel", the exit code, a substring stderr must hold, and
// whether the report was still printed.
struct RefusalCase {
  const char* what;
  std::vector<std::string> arguments;
  int exitCode;
  std::string error;    // what stderr holds
  bool reports = false; // whether the driver's result was still printed
};

TEST_F(HostPanel, RefusesWhatItCannotUseWithTheReason) {
  const std::string script = file("bad.script");
  const std::string unwritable = file("no-such-folder/x.png");
  const std::vector<RefusalCase> cases = {
      {"a bad line, before the panel opens", {"--script", script}, 1, "corvanta-host: " + script + ":3: "},
      {"an unknown profile",
       {"--device", "no-such-device"},
       1,
       "no simulated device profile \"no-such-device\""},
      {"a script file that is not there", {"--script", file("missing")}, 1, "cannot read the script"},
      {"a step that fails while the panel is open: the line, and the panel closed",
       {"--script", file("fails.script")},
       1,
       "corvanta-host: " + file("fails.script") + ":2: cannot write the picture to " + unwritable,
       true},
      {"a picture that cannot be written",
       {"--png", file("no-such-folder/page")},
       1,
       "cannot write the picture",
       true},
  };
  // The script files are written after the case list but before the loop runs the tool.
  std::ofstream(script) << "# ok\nclick 1 2\nclick one 2\n";
  std::ofstream(file("fails.script")) << kRate48k << "snapshot " << unwritable << "\n" << kOk;
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"panel"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = host(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    // The report's controlPanel line must be present exactly when `reports` is true.
    EXPECT_EQ(run.out.find("controlPanel    ASE_OK") != std::string::npos, c.reports) << run.out;
  }
}

} // namespace
