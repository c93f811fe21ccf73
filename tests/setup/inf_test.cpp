// Reading the edition's INF files: their Version lines, setup class and models.
#include <setup/inf_record.h>

#include "support/setup_system.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using setup::FatalError;
using setuptest::writeFile;

// This must equal the ClassGuid text written by version(), because the parser turns that braced
// text into classId.
const GUID kMediaClass = {0x4d36e96c, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// The DriverVer line can be replaced: passing "" drops it, and another value tests how the version
// is cut. The Manufacturer section points %Maker% at the Models section.
std::string version(const std::string& driverVer = "DriverVer=06/12/2003,2.1.5.0\n") {
  return "[Version]\nSignature=\"$WINDOWS NT$\"\nClass=MEDIA\n"
         "ClassGuid={4d36e96c-e325-11ce-bfc1-08002be10318}\nProvider=%Maker%\n" +
         driverVer + "\n[Manufacturer]\n%Maker%=Models\n\n";
}

// Each model gets its own hardware id, whose PID is i written as four hex digits. For example, i =
// 99 gives PID_0063.
std::string models(int count) {
  std::string text = "[Models]\n";
  for (int i = 0; i < count; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%%Device%%=Install,USB\\VID_1111&PID_%04X\n", i);
    text += line;
  }
  return text;
}

// These strings resolve %Maker% and %Device%, so each model's description becomes "A device".
const char kStrings[] = "\n[Strings]\nMaker=\"Models\"\nDevice=\"A device\"\n";

// A single record_ is reused by every parse in a test, so each parse overwrites the result of the
// one before.
class InfFiles : public setuptest::SetupSystem {
protected:
  bool parse(const std::string& text) {
    path_ = package() + "\\test.inf";
    writeFile(path_, text);
    return parseFile(path_);
  }
  bool parseFile(const std::string& path) { return setup::parseInf(path, *record_, sink_); }
  // Exactly one fatal report must be made, and it must carry both the error kind and the path of
  // the file that failed.
  void expectFatal(FatalError error) const {
    ASSERT_EQ(sink_.fatal.size(), 1u);
    EXPECT_EQ(sink_.fatal[0].first, error);
    EXPECT_EQ(sink_.fatal[0].second, path_);
  }

  std::string path_;
  setuptest::RecordingSink sink_;
  std::unique_ptr<setup::InfRecord> record_ = std::make_unique<setup::InfRecord>();
};

// This parses the package's real INF. modelsSection comes from the Manufacturer line, and found
// stays false because parsing alone marks no model as present.
TEST_F(InfFiles, ThePackagesCorvantaInf) {
  path_ = setuptest::sourceFile("corvanta.inf");
  ASSERT_TRUE(parseFile(path_));
  EXPECT_STREQ(record_->path, path_.c_str());
  EXPECT_STREQ(record_->classText, "MEDIA");
  EXPECT_STREQ(record_->className, "MEDIA");
  EXPECT_TRUE(IsEqualGUID(record_->classId, kMediaClass));
  EXPECT_STREQ(record_->provider, "ferrowave");
  EXPECT_STREQ(record_->modelsSection, "Qel");
  EXPECT_STREQ(record_->driverVersion, "3.2.17.0");
  ASSERT_EQ(record_->modelCount, 15);
  EXPECT_STREQ(record_->models[0].hardwareId, "USB\\VID_2F1C&PID_0110");
  EXPECT_STREQ(record_->models[0].installSection, "Corvanta.Install");
  EXPECT_STREQ(record_->models[0].description, "Corvanta Orin (controller unit 4)");
  EXPECT_STREQ(record_->models[14].hardwareId, "USB\\VID_3A71&PID_0011");
  EXPECT_FALSE(record_->models[0].found);
  EXPECT_TRUE(sink_.fatal.empty());
}

TEST_F(InfFiles, ThePackagesMmeAdapterInf) {
  ASSERT_TRUE(parseFile(setuptest::sourceFile("kxusbmm3.inf")));
  EXPECT_STREQ(record_->driverVersion, "3.1.4.0");
  ASSERT_EQ(record_->modelCount, 1);
  EXPECT_STREQ(record_->models[0].hardwareId, "KXUSB\\MMEADAPTER");
}

TEST_F(InfFiles, DriverVersionIsCutAfterTheFirstComma) {
  ASSERT_TRUE(parse(version() + models(1) + kStrings));
  EXPECT_STREQ(record_->driverVersion, "2.1.5.0");
  ASSERT_TRUE(parse(version("DriverVer=1.2.3.4\n") + models(1) + kStrings));
  EXPECT_STREQ(record_->driverVersion, "1.2.3.4");
}

// The record has room for 100 models. The 101st is reported as CorruptFile, a different kind from
// the ProcessingFailed reported for malformed lines.
TEST_F(InfFiles, AHundredModelsFitAndOneMoreIsCorrupt) {
  ASSERT_TRUE(parse(version() + models(100) + kStrings));
  EXPECT_EQ(record_->modelCount, 100);
  EXPECT_STREQ(record_->models[99].hardwareId, "USB\\VID_1111&PID_0063");
  EXPECT_STREQ(record_->models[99].description, "A device");
  EXPECT_FALSE(parse(version() + models(101) + kStrings));
  expectFatal(FatalError::CorruptFile);
}

// A file whose Models section is missing still parses. The section name comes from the
// Manufacturer line alone.
TEST_F(InfFiles, WithoutAModelsSectionThereAreNoModels) {
  ASSERT_TRUE(parse(version() + kStrings));
  EXPECT_EQ(record_->modelCount, 0);
  EXPECT_STREQ(record_->modelsSection, "Models");
}

// The empty field between the two commas is skipped, so the hardware id is the next non-empty
// part.
TEST_F(InfFiles, EmptyPartsAreSkipped) {
  ASSERT_TRUE(parse(version() + "[Models]\n%Device%=Install,,USB\\VID_1&PID_2\n" + kStrings));
  EXPECT_STREQ(record_->models[0].installSection, "Install");
  EXPECT_STREQ(record_->models[0].hardwareId, "USB\\VID_1&PID_2");
}

struct BrokenInf {
  const char* what;
  std::string text;
};

class BrokenInfFiles : public InfFiles, public ::testing::WithParamInterface<BrokenInf> {};

TEST_P(BrokenInfFiles, AreAProcessingError) {
  EXPECT_FALSE(parse(GetParam().text)) << GetParam().what;
  expectFatal(FatalError::ProcessingFailed);
}

// A hardware id too long for its slot is a ProcessingFailed error, unlike too many models, which
// is CorruptFile.
INSTANTIATE_TEST_SUITE_P(
    Setup, BrokenInfFiles,
    ::testing::Values(
        BrokenInf{"no DriverVer", version("") + models(1) + kStrings},
        BrokenInf{"no Provider",
                  "[Version]\nSignature=\"$WINDOWS NT$\"\nClass=MEDIA\nClassGuid={4d36e96c-e325-11ce-bfc1-"
                  "08002be10318}\nDriverVer=1\n[Manufacturer]\nM=Models\n"},
        BrokenInf{"no Manufacturer section",
                  "[Version]\nSignature=\"$WINDOWS NT$\"\nClass=MEDIA\nClassGuid={4d36e96c-e325-11ce-bfc1-"
                  "08002be10318}\nProvider=P\nDriverVer=1\n"},
        BrokenInf{"a model line with one part", version() + "[Models]\n%Device%=Install\n" + kStrings},
        BrokenInf{"a hardware id longer than its slot",
                  version() + "[Models]\n%Device%=Install,USB\\" + std::string(300, 'X') + "\n" + kStrings}),
    [](const ::testing::TestParamInfo<BrokenInf>& param) { return "case" + std::to_string(param.index); });

// A file that cannot be opened is reported the same way as a malformed one, naming the path.
TEST_F(InfFiles, AMissingFileIsAProcessingError) {
  path_ = package() + "\\missing.inf";
  EXPECT_FALSE(parseFile(path_));
  expectFatal(FatalError::ProcessingFailed);
}

} // namespace
