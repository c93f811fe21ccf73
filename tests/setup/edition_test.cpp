// Editions: the built-in table, Setup.id and the library family.
#include <setup/edition.h>
#include <setup/texts.h>

#include "support/setup_system.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using setup::EditionInfo;
using setuptest::writeFile;

const GUID kCorvantaClass = {0xA7D2F4C8, 0x1E36, 0x4B5A, {0x9C, 0x07, 0x6F, 0x2E, 0x8B, 0x4D, 0x3C, 0x19}};
const GUID kUniversalClass = {0x3F9B6E12, 0x8A47, 0x4C2D, {0xB5, 0xE1, 0x0D, 0x7C, 0x4A, 0x9F, 0x2E, 0x68}};

// The test pins the first two rows field by field, so it depends on their order in the table as
// well as on their contents.
TEST(EditionTable, HasTheMakersOwnRowsAsGiven) {
  const auto table = setup::editionTable();
  // ASSERT rather than EXPECT, so that a table of a different size stops the test before table[0]
  // and table[1] are indexed.
  ASSERT_EQ(table.size(), 14u);
  const setup::EditionRow& universal = table[0];
  EXPECT_STREQ(universal.key, "UNIVERSAL");
  EXPECT_STREQ(universal.displayName, "ferrowave USB and ASIO drivers");
  EXPECT_STREQ(universal.library, "kxusbwdm.dll");
  EXPECT_STREQ(universal.infName, "kxusbwdm.inf");
  EXPECT_STREQ(universal.sysName, "kxusbwdm.sys");
  EXPECT_EQ(universal.pairCount, 2);
  // GUID is a struct with no built-in equality, so the class is compared with IsEqualGUID against
  // the constant above.
  EXPECT_TRUE(IsEqualGUID(universal.interfaceClass, kUniversalClass));
  EXPECT_TRUE(universal.extendedAgreement);
  EXPECT_EQ(universal.bitmapId, 129);
  EXPECT_FALSE(universal.noAgreement);
  EXPECT_TRUE(universal.rebuildDatabase);

  const setup::EditionRow& corvanta = table[1];
  EXPECT_STREQ(corvanta.key, "CORVANTA");
  EXPECT_STREQ(corvanta.displayName, "Qel - Corvanta drivers");
  EXPECT_STREQ(corvanta.library, "corvanta.dll");
  EXPECT_STREQ(corvanta.infName, "corvanta.inf");
  EXPECT_STREQ(corvanta.sysName, "corvanta.sys");
  EXPECT_EQ(corvanta.pairCount, 2);
  EXPECT_TRUE(IsEqualGUID(corvanta.interfaceClass, kCorvantaClass));
  // This flag is the one field in which the first two rows differ.
  EXPECT_FALSE(corvanta.extendedAgreement);
  EXPECT_EQ(corvanta.bitmapId, 129);
  EXPECT_FALSE(corvanta.noAgreement);
  EXPECT_TRUE(corvanta.rebuildDatabase);
}

// Instead of pinning each of the 14 rows, this counts properties across the whole table and checks
// two implications: a row with noAgreement has bitmapId 0, and a row without rebuildDatabase has
// noAgreement. With the counts below, the 4 compact rows fall within the 5 without a picture, and
// the 3 rows without a rebuild fall within those 4.
TEST(EditionTable, OtherBrandsFollowTheTablesShape) {
  int noPicture = 0, compact = 0, noRebuild = 0, singlePair = 0;
  std::set<std::string> keys, classes, libraries;
  for (const setup::EditionRow& row : setup::editionTable()) {
    keys.insert(row.key);
    libraries.insert(row.library);
    // std::set needs an ordering that GUID lacks, so the struct's raw bytes are copied into a
    // string of sizeof(GUID) bytes. Equal byte strings mean equal GUIDs, so a set size of 14 means
    // every row has its own class.
    classes.insert(std::string(reinterpret_cast<const char*>(&row.interfaceClass), sizeof(GUID)));
    // Each bool adds as 0 or 1, so these lines count rows.
    noPicture += row.bitmapId == 0;
    compact += row.noAgreement;
    noRebuild += !row.rebuildDatabase;
    singlePair += row.pairCount == 1;
    if (row.noAgreement) {
      EXPECT_EQ(row.bitmapId, 0) << row.key; // the compact ones are among those without picture
    }
    if (!row.rebuildDatabase) {
      EXPECT_TRUE(row.noAgreement) << row.key;
    }
  }
  EXPECT_EQ(noPicture, 5);
  EXPECT_EQ(compact, 4);
  EXPECT_EQ(noRebuild, 3);
  EXPECT_EQ(singlePair, 2);
  EXPECT_EQ(keys.size(), 14u);
  EXPECT_EQ(classes.size(), 14u);
  // The family: every edition's library and one more of the Corvanta product.
  const auto family = setup::libraryFamily();
  EXPECT_EQ(family.size(), 15u);
  std::set<std::string> familyNames(family.begin(), family.end());
  EXPECT_EQ(familyNames.size(), 15u);
  // The loop checks that every distinct edition library is in the family. The test does not check
  // how many distinct libraries the rows have, so any number of the 15 family entries may belong
  // to no row.
  for (const std::string& library : libraries) {
    EXPECT_TRUE(familyNames.count(library)) << library;
  }
}

// leadingKey keeps the run of key characters at the start of the text and keeps their case. CR, a
// space or a semicolon ends the run, while digits and underscores continue it. A text that starts
// with a space, or with a byte above 0x7F, gives an empty key.
TEST(EditionTable, KeyIsTheLeadingRun) {
  EXPECT_EQ(setup::leadingKey("universal\r\n"), "universal");
  EXPECT_EQ(setup::leadingKey("CORVANTA2 trailing"), "CORVANTA2");
  EXPECT_EQ(setup::leadingKey("FENWICK_PRO;x"), "FENWICK_PRO");
  EXPECT_EQ(setup::leadingKey(" CORVANTA"), "");
  EXPECT_EQ(setup::leadingKey(""), "");
  EXPECT_EQ(setup::leadingKey("\xC4KEY"), "");
}

// Each load call builds a fresh SetupEnvironment, but every environment reports to the one sink_.
// Errors therefore pile up across calls within a test, and edition_ is overwritten by each load.
class EditionFiles : public setuptest::SetupSystem {
protected:
  // With the default empty key, loadEdition reads Setup.id from the package folder. A non-empty
  // key is looked up directly, as shown by AGivenKeyNeverReadsSetupId.
  bool load(const std::string& key = {}) {
    setup::SetupEnvironment environment(sink_, directories());
    return setup::loadEdition(environment, key, edition_);
  }
  std::string setupId() const { return package() + "\\Setup.id"; }
  setuptest::RecordingSink sink_;
  EditionInfo edition_;
};

struct SetupIdCase {
  const char* contents;
  // A null key means the contents must be rejected as corrupted, and a non-null key is the key
  // that edition_ must end up with.
  const char* key; // null: corrupted
};

class SetupIdContents : public EditionFiles, public ::testing::WithParamInterface<SetupIdCase> {};

// Either outcome is exact: a rejected file gives exactly one error with the corrupted text, and an
// accepted file gives no error at all.
TEST_P(SetupIdContents, SelectARowOrAreCorrupted) {
  writeFile(setupId(), GetParam().contents);
  if (GetParam().key == nullptr) {
    EXPECT_FALSE(load());
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_EQ(sink_.errors[0], "The file <Setup.id> is corrupted. Unzip the Setup again and restart it.");
  } else {
    EXPECT_TRUE(load());
    EXPECT_TRUE(sink_.errors.empty());
    EXPECT_EQ(edition_.key, GetParam().key);
  }
}

// The matching ignores case, yet the loaded key keeps the file's own spelling ("universal",
// "Corvanta"). Only the first line counts. "CORVANTA2" is read as one whole unknown key, not as a
// prefix match. The name generator gives the names file0 to file6, because parameter values are
// not valid test names.
INSTANTIATE_TEST_SUITE_P(
    Setup, SetupIdContents,
    ::testing::Values(SetupIdCase{"universal\r\n", "universal"}, SetupIdCase{"CORVANTA", "CORVANTA"},
                      SetupIdCase{"Corvanta\nUNIVERSAL", "Corvanta"}, SetupIdCase{"CORVANTA2", nullptr},
                      SetupIdCase{"", nullptr}, SetupIdCase{" CORVANTA", nullptr},
                      SetupIdCase{"MODEL_A", nullptr}),
    [](const ::testing::TestParamInfo<SetupIdCase>& param) { return "file" + std::to_string(param.index); });

// 1023 'A' bytes fill what is read, so the key read is that run of A's and matches no row. In the
// second file the key ends after six bytes, so the 5000 newlines that follow do not matter.
TEST_F(EditionFiles, OnlyTheFirst1023BytesAreRead) {
  writeFile(setupId(), std::string(1023, 'A') + "CORVANTA");
  EXPECT_FALSE(load());
  writeFile(setupId(), "HOLLIS" + std::string(5000, '\n'));
  EXPECT_TRUE(load());
  EXPECT_EQ(edition_.displayName, "Hollis USB drivers");
}

TEST_F(EditionFiles, MissingSetupIdIsReported) {
  EXPECT_FALSE(load());
  ASSERT_EQ(sink_.errors.size(), 1u);
  EXPECT_EQ(sink_.errors[0], "Setup is missing the file <Setup.id>. Unzip the Setup again and restart it.");
}

TEST_F(EditionFiles, UnreadableSetupIdIsReported) {
  writeFile(setupId(), "CORVANTA");
  // Share mode 0 refuses every other open of the file. The read inside loadEdition therefore
  // fails, and this is reported as "cannot read" rather than as a missing file.
  const HANDLE held = CreateFileA(setupId().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(load());
  // The handle is closed before the asserts, so a failed ASSERT cannot leave the file locked for
  // the fixture's cleanup.
  CloseHandle(held);
  ASSERT_EQ(sink_.errors.size(), 1u);
  EXPECT_EQ(sink_.errors[0], "Setup cannot read the file Setup.id. Unzip the Setup again and restart it.");
}

// No Setup.id is written in this test, so the successful load shows that a given key does not
// depend on the file.
TEST_F(EditionFiles, AGivenKeyNeverReadsSetupId) {
  EXPECT_TRUE(load("universal"));
  EXPECT_TRUE(sink_.errors.empty());
  EXPECT_EQ(edition_.key, "universal");
  EXPECT_TRUE(edition_.extendedAgreement);
  EXPECT_FALSE(load("NOSUCHEDITION"));
  ASSERT_EQ(sink_.errors.size(), 1u);
  // An unknown given key produces the same corrupted-file text from the text table as a bad
  // Setup.id does.
  EXPECT_EQ(sink_.errors[0], setup::text::load(setup::text::kSetupIdCorrupted));
}

// With pairCount 2, the row's own inf and sys names are followed by the kxusbmm3 pair. Only the
// first interface class is filled in.
TEST_F(EditionFiles, CorvantaInstallsItsFilesWithPictureAndAgreement) {
  writeFile(setupId(), "CORVANTA\r\n");
  ASSERT_TRUE(load());
  EXPECT_EQ(edition_.infCount, 2);
  EXPECT_EQ(edition_.infNames[0], "corvanta.inf");
  EXPECT_EQ(edition_.infNames[1], "kxusbmm3.inf");
  EXPECT_EQ(edition_.sysCount, 2);
  EXPECT_EQ(edition_.sysNames[0], "corvanta.sys");
  EXPECT_EQ(edition_.sysNames[1], "kxusbmm3.sys");
  EXPECT_EQ(edition_.library, "corvanta.dll");
  EXPECT_EQ(edition_.bitmapId, 129);
  EXPECT_FALSE(edition_.noAgreement);
  ASSERT_TRUE(edition_.interfaceClass.has_value());
  EXPECT_TRUE(IsEqualGUID(*edition_.interfaceClass, kCorvantaClass));
  EXPECT_FALSE(edition_.secondInterfaceClass.has_value());
}

// With pairCount 1, only the row's own pair is listed, and the unused second slot stays an empty
// string.
TEST_F(EditionFiles, SinglePairEditionsListOneFileEach) {
  ASSERT_TRUE(load("IVERN"));
  EXPECT_EQ(edition_.infCount, 1);
  EXPECT_EQ(edition_.sysCount, 1);
  EXPECT_EQ(edition_.infNames[1], "");
  EXPECT_EQ(edition_.bitmapId, 0);
  EXPECT_TRUE(edition_.noAgreement);
  EXPECT_FALSE(edition_.rebuildDatabase);
}

// countFamilyLibraries counts the family libraries present in the brand folder and sets own to
// whether the edition's own library is among them. own starts as true so that the test shows it
// being overwritten. Trace: no folder gives 0; corvanta.dll plus unrelated.dll gives 1, since the
// unrelated name is not in the family; adding two more family names gives 3.
TEST_F(EditionFiles, FamilyLibrariesAreCountedInTheBrandFolder) {
  ASSERT_TRUE(load("CORVANTA"));
  setup::SetupEnvironment environment(sink_, directories());
  bool own = true;
  EXPECT_EQ(setup::countFamilyLibraries(environment, edition_, own), 0);
  EXPECT_FALSE(own);
  setuptest::makeFolder(directories().brand);
  writeFile(directories().brand + "\\corvanta.dll", "x");
  writeFile(directories().brand + "\\unrelated.dll", "x");
  EXPECT_EQ(setup::countFamilyLibraries(environment, edition_, own), 1);
  EXPECT_TRUE(own);
  writeFile(directories().brand + "\\kxusbwdm.dll", "x");
  writeFile(directories().brand + "\\qelasio.dll", "x");
  EXPECT_EQ(setup::countFamilyLibraries(environment, edition_, own), 3);
  EXPECT_TRUE(own);
}

} // namespace
