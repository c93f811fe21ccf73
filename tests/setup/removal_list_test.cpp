// The uninstaller's list: which files go, with and without the shared MME adapter's files.
#include <setup/edition.h>
#include <setup/removal_list.h>

#include "support/setup_system.h"

#include <gtest/gtest.h>

namespace {

using namespace setup;
using setuptest::fileExists;
using setuptest::writeFile;

class RemovalList : public setuptest::SetupSystem {
protected:
  // SetUp lays out an installed state. Each of the two names has a sys file, an inf, a pnf and a
  // copy under Other. It adds three OEM INFs whose first line names a source INF, one of them in a
  // different case. It also places a real library and loads the edition by key.
  void SetUp() override {
    SetupSystem::SetUp();
    const std::string& inf = directories().inf;
    setuptest::makeFolder(inf + "\\Other");
    setuptest::makeFolder(directories().brand);
    for (const char* name : {"corvanta", "kxusbmm3"}) {
      writeFile(directories().drivers + "\\" + name + ".sys", "driver");
      writeFile(inf + "\\" + name + ".inf", "inf");
      writeFile(inf + "\\" + name + ".pnf", "precompiled");
      writeFile(inf + "\\Other\\ferrowave" + name + ".inf", "copy");
    }
    // The system's OEM copies: one of each INF and one of another product.
    writeFile(inf + "\\oem3.inf", "; corvanta.inf: the kernel-mode USB audio driver\n[Version]\n");
    writeFile(inf + "\\oem3.pnf", "precompiled");
    writeFile(inf + "\\oem5.inf", "; kxusbmm3.inf: the MME adapter\n");
    writeFile(inf + "\\oem5.pnf", "precompiled");
    writeFile(inf + "\\oem4.inf", "; another product's CORVANTA.INF, spelled otherwise\n");
    writeFile(inf + "\\oem4.pnf", "precompiled");
    ASSERT_TRUE(CopyFileA(setuptest::driverLibrary().c_str(),
                          (directories().brand + "\\corvanta.dll").c_str(), FALSE));
    SetupEnvironment environment(sink_, directories());
    ASSERT_TRUE(loadEdition(environment, "CORVANTA", edition_));
  }

  // remove builds the list in a fresh environment and requires executeAll to succeed.
  void remove(bool removeShared) {
    SetupEnvironment environment(sink_, directories());
    buildRemovalList(environment, edition_, removeShared);
    ASSERT_TRUE(environment.executeAll());
  }

  bool inInf(const char* name) const { return fileExists(directories().inf + "\\" + name); }

  setuptest::RecordingSink sink_;
  EditionInfo edition_;
};

// With removeShared false, only the edition's own files and those derived from them go.
TEST_F(RemovalList, KeepsTheSharedFilesForOtherEditions) {
  remove(false);
  EXPECT_TRUE(sink_.errors.empty());
  EXPECT_FALSE(fileExists(directories().drivers + "\\corvanta.sys"));
  EXPECT_FALSE(inInf("corvanta.inf"));
  EXPECT_FALSE(inInf("corvanta.pnf"));
  EXPECT_FALSE(inInf("Other\\ferrowavecorvanta.inf"));
  EXPECT_FALSE(inInf("oem3.inf"));
  EXPECT_FALSE(inInf("oem3.pnf"));
  EXPECT_FALSE(fileExists(directories().brand + "\\corvanta.dll"));
  // The shared MME adapter and everything derived from it stay.
  EXPECT_TRUE(fileExists(directories().drivers + "\\kxusbmm3.sys"));
  EXPECT_TRUE(inInf("kxusbmm3.inf"));
  EXPECT_TRUE(inInf("kxusbmm3.pnf"));
  EXPECT_TRUE(inInf("Other\\ferrowavekxusbmm3.inf"));
  EXPECT_TRUE(inInf("oem5.inf"));
  EXPECT_TRUE(inInf("oem5.pnf"));
  // The name is compared byte for byte.
  EXPECT_TRUE(inInf("oem4.inf"));
  EXPECT_TRUE(inInf("oem4.pnf"));
}

// With removeShared true, the kxusbmm3 files and their OEM copy go as well, while oem4 still
// stays.
TEST_F(RemovalList, RemovesTheSharedFilesWithTheLastEdition) {
  remove(true);
  EXPECT_TRUE(sink_.errors.empty());
  for (const char* name : {"corvanta.inf", "kxusbmm3.inf", "kxusbmm3.pnf", "Other\\ferrowavekxusbmm3.inf",
                           "oem3.inf", "oem5.inf", "oem5.pnf"}) {
    EXPECT_FALSE(inInf(name)) << name;
  }
  EXPECT_FALSE(fileExists(directories().drivers + "\\kxusbmm3.sys"));
  EXPECT_TRUE(inInf("oem4.inf"));
  // Status lines name each step.
  EXPECT_NE(std::find(sink_.statuses.begin(), sink_.statuses.end(), "Delete file kxusbmm3.sys."),
            sink_.statuses.end());
  EXPECT_NE(std::find(sink_.statuses.begin(), sink_.statuses.end(), "Unregister DLL"), sink_.statuses.end());
}

} // namespace
