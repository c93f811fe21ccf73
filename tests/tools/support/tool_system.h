#pragma once

// A fresh system for each tool test, the way a user meets one: the driver registered with
// regsvr32, the simulated devices a devsim.conf lists, and the tools run as programs. On
// Linux each test gets an emulated system root of its own; on Windows (Wine) the programs
// run side by side in a folder with devsim.dll, the driver is registered with Wine's
// regsvr32 once for the Wine prefix, and each test starts without driver settings.
#include "program_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <tests/support/windows_path.h>
#include <vector>

namespace tooltest {

class ToolSystem : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The devices present from the start: devsim.conf's lines.
  void configureDevices(const std::string& lines);
  // A DWORD value in the driver's settings key, as the control panel stores one.
  static void storeSetting(const char* name, std::uint32_t value);
  // An ASIO driver entry under HKEY_LOCAL_MACHINE\SOFTWARE\ASIO, as an installer writes one.
  static void registerAsioEntry(const std::string& name, const std::string& classId);

  // corvanta-host with these arguments (after --root on Linux).
  ProgramRun host(const std::vector<std::string>& arguments) const;
  // A stream command that should not depend on the machine keeping up: run again, up to
  // four runs, while it fails only because the simulated device ran short (exit 4).
  ProgramRun hostStream(const std::vector<std::string>& arguments) const;
  // stream --json with these arguments; the report parsed (empty unless the run got as far as
  // reporting). The run itself into `keep` when given. Runs again, as hostStream does, unless
  // exit 4 is what is asked for.
  nlohmann::json streamJson(const std::vector<std::string>& arguments, int exitCode,
                            ProgramRun* keep = nullptr);
  // A file in this test's own folder, in the form both the test and the tools open.
  std::string file(const std::string& name) const;

private:
  std::filesystem::path folder_; // this test's files (and on Linux its system root)
};

} // namespace tooltest
