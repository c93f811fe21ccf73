// The configuration file of the devices present at start.
#include "support/devsim_fixture.h"

#include <filesystem>
#include <fstream>

using devsimtest::DevsimTest;

namespace {

// Each test writes its own temporary file, named with the process id. TearDown removes it even
// after a failure and ignores removal errors.
class Configuration : public DevsimTest {
protected:
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
    DevsimTest::TearDown();
  }
  std::string write(const std::string& text) {
    file_ = std::filesystem::temp_directory_path() /
            ("devsim-test-" + std::to_string(GetCurrentProcessId()) + ".conf");
    // The temporary stream flushes and closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(file_) << text;
    return file_.string();
  }

  std::filesystem::path file_;
};

TEST_P(Configuration, PlugsTheListedDevicesWithTheirSettings) {
  const std::string path = write("# devices at start\n"
                                 "generic\n"
                                 "\n"
                                 "  orin-unit4   version=3216  # an old driver\n"
                                 "inputs-only signal=ramp\n"
                                 "no-such-profile\n"
                                 "generic colour=blue version=x\n");
  std::vector<std::string> problems;
  ASSERT_TRUE(devsim::loadConfiguration(path, &problems));
  const auto listed = devsim::devices();
  // The unknown profile plugs nothing, but a known profile with bad settings is still plugged,
  // which gives four devices. Problems come in order, each with its line and the setting as
  // written.
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0].profile, "generic");
  EXPECT_EQ(listed[1].profile, "orin-unit4");
  EXPECT_EQ(listed[2].profile, "inputs-only");
  EXPECT_EQ(listed[3].profile, "generic");
  const std::vector<std::string> expected = {"line 6: unknown profile no-such-profile",
                                             "line 7: unknown setting colour=blue",
                                             "line 7: unknown setting version=x"};
  EXPECT_EQ(problems, expected);

  const devsimtest::OpenDevice orin(client(), listed[1].devicePath);
  std::uint32_t version = 0;
  // The version=3216 setting took effect: the second device reports that value.
  ASSERT_TRUE(client().send(orin.control, kernel::kRequestInterfaceVersion, version).ok);
  EXPECT_EQ(version, 3216u);
  EXPECT_EQ(client().enumerate().size(), 4u);
}

TEST_P(Configuration, InjectsTheListedFaultsFromTheStart) {
  // A count after the colon limits fail=; without a count the fault stays. A count of 0, a
  // non-number and a negative open count are each rejected as an unknown setting, and the second
  // device is still plugged.
  const std::string path = write("generic fail=0x220014:2 fail=0x22004C fail-open=1\n"
                                 "generic fail=0x220014:0 fail=zz fail-open=-1\n");
  std::vector<std::string> problems;
  ASSERT_TRUE(devsim::loadConfiguration(path, &problems));
  const std::vector<std::string> expected = {"line 2: unknown setting fail=0x220014:0",
                                             "line 2: unknown setting fail=zz",
                                             "line 2: unknown setting fail-open=-1"};
  EXPECT_EQ(problems, expected);
  const auto listed = devsim::devices();
  ASSERT_EQ(listed.size(), 2u);

  DWORD error = 0;
  // fail-open=1 makes the first open fail with access denied; the second open succeeds.
  const HANDLE refused = client().open(listed[0].devicePath, &error);
  EXPECT_EQ(refused, INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  const devsimtest::OpenDevice faulty(client(), listed[0].devicePath);
  ASSERT_TRUE(faulty.isOpen());
  kernel::FormatReport report{};
  // The first fault's count of 2 shows as exactly two failing format requests; the third succeeds.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const devsimtest::Reply failed = client().send(faulty.control, kernel::kRequestGetFormat, report);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, static_cast<DWORD>(ERROR_GEN_FAILURE));
  }
  EXPECT_TRUE(client().send(faulty.control, kernel::kRequestGetFormat, report).ok);
  std::uint32_t version = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_FALSE(client().send(faulty.control, kernel::kRequestInterfaceVersion, version).ok)
        << "a fault without a count stays";
  }

  // Every fault on the second line was rejected, so that device opens and answers normally.
  const devsimtest::OpenDevice sound(client(), listed[1].devicePath);
  ASSERT_TRUE(sound.isOpen());
  EXPECT_TRUE(client().send(sound.control, kernel::kRequestGetFormat, report).ok);
}

TEST_P(Configuration, AMissingFileIsReported) {
  // A missing file and an empty path both return false and plug nothing.
  EXPECT_FALSE(
      devsim::loadConfiguration((std::filesystem::temp_directory_path() / "devsim-none.conf").string()));
  EXPECT_FALSE(devsim::loadConfiguration(""));
  EXPECT_TRUE(devsim::devices().empty());
}

DEVSIM_ON_EVERY_BACKEND(Configuration);

} // namespace
