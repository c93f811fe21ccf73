// The resource compiler: the header, the store text and the generated sources, how long
// texts are spread over chained files, and what stays when a file cannot be created.
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/resource_compiler.h>
#include <driver/resources/resource_store.h>
#include <driver/resources/string_resource.h>
#include <driver/toolkit/button.h>
#include <driver/toolkit/modal_dialog.h>

#include "compiler_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tests/support/host_folder.h>
#include <vector>

using kxtest::HostFolder;

namespace {

// A store text of the given length made of text-code characters.
KxByteBuffer textOfLength(std::int32_t length) {
  // The table has 64 characters, so % 64 always picks one of them.
  static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ@abcdefghijklmnopqrstuvwxyz#";
  KxByteBuffer text(length);
  for (std::int32_t i = 0; i < length; ++i) {
    // The i / 64 term shifts each run of 64; for example, i = 0 gives '0', i = 1 gives '7' and i =
    // 64 gives 449 % 64 = 1, which is '1'.
    text.writeByte(static_cast<std::uint8_t>(alphabet[(i * 7 + i / 64) % 64]));
  }
  return text;
}

std::string textString(const KxByteBuffer& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(text.length()));
}

// File 0 defines the function without a suffix; file n defines the one ending in _n.
std::string functionOfFile(std::size_t index) {
  return index == 0 ? "xgf_buildResources" : "xgf_buildResources_" + std::to_string(index);
}

struct SplitCase {
  std::int32_t length;
  // The number of write lines expected in each generated file, in file order.
  std::vector<std::size_t> linesPerFile;
};

class GeneratedSourceSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(GeneratedSourceSplit, FilesTakeTheirShareOfLinesAndChainInOrder) {
  const SplitCase& split = GetParam();
  const KxByteBuffer text = textOfLength(split.length);
  const std::vector<KxGeneratedSource> files = generatedSources("out/res", text);
  ASSERT_EQ(files.size(), split.linesPerFile.size());
  std::string joined;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    // The first file is base.cpp and the others are base_n.cpp, numbered from 1.
    EXPECT_EQ(files[i].name, i == 0 ? std::string("out/res.cpp") : "out/res_" + std::to_string(i) + ".cpp");
    const storetest::SourceShape shape = storetest::readSource(files[i].contents);
    EXPECT_EQ(shape.defines, functionOfFile(i));
    const bool chained = i + 1 < files.size();
    EXPECT_EQ(shape.declaresNext, chained ? functionOfFile(i + 1) : "");
    EXPECT_EQ(shape.callsNext, chained ? functionOfFile(i + 1) : "");
    EXPECT_TRUE(shape.countsMatch);
    ASSERT_EQ(shape.lines.size(), split.linesPerFile[i]);
    // All lines but the last carry 78 characters; the last takes the rest, so 1000 = 12 * 78 + 64
    // gives 13 lines.
    for (std::size_t line = 0; line + 1 < shape.lines.size(); ++line) {
      ASSERT_EQ(shape.lines[line].size(), 78u) << line;
    }
    for (const std::string& line : shape.lines) {
      joined += line;
    }
  }
  EXPECT_EQ(joined, textString(text));
}

// The lengths are counted in 78-character lines: 20436 and 779922 divide into 262 and 9999 lines,
// 780000 into 10000 lines, and 1000000 and 2000000 into 12821 and 25642 lines. Once a text is
// split, every file but the last holds 5000 lines and the last holds what remains, so 12821 = 5000
// + 7821 and 25642 = 4 * 5000 + 5642.
INSTANTIATE_TEST_SUITE_P(KxResourceCompiler, GeneratedSourceSplit,
                         ::testing::Values(SplitCase{20436, {262}},          // the driver's own store size
                                           SplitCase{1000, {13}},            // a last line of 64 characters
                                           SplitCase{78, {1}},               //
                                           SplitCase{779922, {9999}},        // 10,000 counted: one file
                                           SplitCase{780000, {5000, 5000}},  // 10,001 counted: chained
                                           SplitCase{1000000, {5000, 7821}}, //
                                           SplitCase{2000000, {5000, 5000, 5000, 5000, 5642}}), //
                         [](const ::testing::TestParamInfo<SplitCase>& split) {
                           // Names each instance by its text length, so a failing split is easy to
                           // find.
                           return "Length" + std::to_string(split.param.length);
                         });

TEST(KxResourceCompiler, ASourceFileFollowsTheTemplateLineByLine) {
  const KxByteBuffer text = textOfLength(100);
  const std::string characters = textString(text);
  const std::vector<KxGeneratedSource> files = generatedSources("res", text);
  ASSERT_EQ(files.size(), 1u);
  // 100 characters give one full line of 78 and a last line of 22, each write passing its own
  // count.
  EXPECT_EQ(files[0].contents, "////////////////////////////////\n"
                               "// ferrowave Resource File 0\n"
                               "////////////////////////////////\n"
                               "#include <kxtools/inc/kxbytebuffer.h>\n"
                               "void xgf_buildResources(KxByteBuffer &cBuffer){\n"
                               "cBuffer.write(\"" +
                                   characters.substr(0, 78) +
                                   "\",78);\n"
                                   "cBuffer.write(\"" +
                                   characters.substr(78) +
                                   "\",22);\n"
                                   "}\n"
                                   "////////////////////////////////\n"
                                   "// END of Resource File       //\n"
                                   "////////////////////////////////\n");
}

TEST(KxResourceCompiler, AChainedFileDeclaresAndCallsTheNextOne) {
  // A million characters need 12821 lines, which is more than one file holds, so a second file
  // follows.
  const std::vector<KxGeneratedSource> files = generatedSources("res", textOfLength(1000000));
  ASSERT_EQ(files.size(), 2u);
  const std::string& first = files[0].contents;
  EXPECT_EQ(first.substr(0, first.find("cBuffer.write")),
            "////////////////////////////////\n"
            "// ferrowave Resource File 0\n"
            "////////////////////////////////\n"
            "#include <kxtools/inc/kxbytebuffer.h>\n"
            "extern void xgf_buildResources_1(KxByteBuffer &cBuffer);\n\n"
            "void xgf_buildResources(KxByteBuffer &cBuffer){\n");
  // Everything after the end of the last write line is the call to the next file's function, then
  // the footer.
  EXPECT_EQ(first.substr(first.find('\n', first.rfind("cBuffer.write")) + 1),
            "   xgf_buildResources_1(cBuffer);\n"
            "}\n"
            "////////////////////////////////\n"
            "// END of Resource File       //\n"
            "////////////////////////////////\n");
  const std::string& second = files[1].contents;
  EXPECT_EQ(second.substr(0, second.find("cBuffer.write")),
            "////////////////////////////////\n"
            "// ferrowave Resource File 1\n"
            "////////////////////////////////\n"
            "#include <kxtools/inc/kxbytebuffer.h>\n"
            "void xgf_buildResources_1(KxByteBuffer &cBuffer){\n");
}

// Names become upper case, with spaces turned to underscores and the leading space dropped; an
// empty name falls back to IDS_ or IDB_ followed by the id. String rows are listed by id (3, 7,
// 12345), and even a name longer than the column still leaves spaces before its id.
TEST(KxResourceCompiler, TheHeaderNamesEveryResourceInAlignedColumns) {
  KxResourceStore store;
  store.addString(" sample rate", 7);
  store.addString("a name that is longer than forty columns", 12345);
  store.addString("", 3);
  store.addBitmap("", 12);
  KxByteBuffer image;
  std::string header;
  // No dialogs are passed; only the header is checked here, and the image is left unused.
  buildStoreImage(store, KxList(), image, header);
  EXPECT_EQ(header, "////////////////////////////////\n"
                    "// ferrowave Resource Header//\n"
                    "////////////////////////////////\n"
                    "class KxByteBuffer;\n"
                    "extern void xgf_buildResources(KxByteBuffer &cBuffer);\n"
                    "\n"
                    "\n"
                    "// String resources\n"
                    "#define IDS_3                                            3\n"
                    "#define IDS_SAMPLE_RATE                                  7\n"
                    "#define IDS_A_NAME_THAT_IS_LONGER_THAN_FORTY_COLUMNS     12345\n"
                    "// END of String resources\n"
                    "\n"
                    "\n"
                    "// Bitmap resources\n"
                    "#define IDB_12                                          12\n"
                    "// END of Bitmap resources\n"
                    "\n"
                    "////////////////////////////////\n"
                    "// END of Resource Header     //\n"
                    "////////////////////////////////\n");
}

// A store with a palette of its own, two strings, a bitmap and one dialog.
class CompiledStore : public ::testing::Test {
protected:
  // The strings and the bitmap get ids 1, 2 and 3 in the order they are added, which the
  // round-trip test below looks up.
  void SetUp() override {
    store_.setColour(0, KxColour(10, 20, 30));
    store_.setColour(14, KxColour(1, 2, 3));
    store_.addString("title")->setText("Corvanta");
    store_.addString("hello")->setText("Hello, world");
    KxBitmapResource* bitmap = store_.addBitmap("logo");
    ASSERT_TRUE(bitmap->setSize(3, 2));
    // 24 bytes cover the 3 x 2 pixels at 4 bytes each.
    for (int i = 0; i < 24; ++i) {
      bitmap->pixels()[i] = static_cast<std::uint8_t>(i * 10);
    }
    // The dialog goes into dialogs_, whose deleteAll in TearDown deletes it.
    dialog_ = new KxModalDialog(&store_, KxModalDialog::kNoOwner, 1, KxRect(0, 0, 120, 80));
    dialog_->addChild(new KxButton(2, KxRect(10, 10, 60, 20), false, true));
    dialogs_.add(dialog_);
  }
  void TearDown() override { dialogs_.deleteAll(); }

  KxResourceStore store_;
  KxModalDialog* dialog_ = nullptr;
  KxList dialogs_;
  HostFolder folder_;
};

TEST_F(CompiledStore, TheOutputsHoldTheStoreAndLoadBackIntoAnEqualStore) {
  const std::string base = folder_.file("panel");
  // The call writes three files next to the base path: the header .h, the store text .xrc and the
  // generated source .cpp.
  ASSERT_TRUE(compileResources(store_, base.c_str(), dialogs_));

  KxByteBuffer image;
  std::string header;
  // The header and store text are built again directly, to compare them with what was written to
  // disk.
  buildStoreImage(store_, dialogs_, image, header);
  const KxByteBuffer text = storeTextOf(image);
  EXPECT_EQ(storetest::readTextFile(base + ".h"), header);
  const std::string storeText = storetest::readBinaryFile(base + ".xrc");
  EXPECT_EQ(storeText, textString(text));
  const std::vector<KxGeneratedSource> sources = generatedSources(base, text);
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(storetest::readTextFile(base + ".cpp"), sources[0].contents);
  // This small store fits in one source file, so no chained file is created.
  EXPECT_FALSE(storetest::fileExists(base + "_1.cpp"));

  KxByteBuffer written;
  written.write(storeText.data(), static_cast<std::int32_t>(storeText.size()));
  KxResourceStore loaded;
  ASSERT_TRUE(loaded.load(written));
  EXPECT_EQ(loaded.colour(0), KxColour(10, 20, 30));
  EXPECT_EQ(loaded.colour(14), KxColour(1, 2, 3));
  // An entry the store never set keeps the same default value after loading.
  EXPECT_EQ(loaded.colour(5), store_.colour(5));
  KxString value;
  EXPECT_TRUE(loaded.findString(1, value));
  EXPECT_STREQ(value.text(), "Corvanta");
  EXPECT_TRUE(loaded.findString(2, value));
  EXPECT_STREQ(value.text(), "Hello, world");
  const KxBitmapResource* bitmap = loaded.findBitmap(3);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_STREQ(bitmap->name().text(), "IDB_LOGO");
  ASSERT_EQ(bitmap->width(), 3);
  ASSERT_EQ(bitmap->height(), 2);
  EXPECT_EQ(std::vector<std::uint8_t>(bitmap->pixels(), bitmap->pixels() + 24),
            std::vector<std::uint8_t>(store_.findBitmap(3)->pixels(), store_.findBitmap(3)->pixels() + 24));
  // The next free id follows the highest id loaded, which is the bitmap's 3.
  EXPECT_EQ(loaded.nextId(), 4u);
  ASSERT_EQ(loaded.dialogCount(), 1);
  EXPECT_EQ(loaded.dialogId(0), dialog_->id());
}

TEST_F(CompiledStore, WithoutTheHeaderNothingIsWritten) {
  // The folder does not exist, so the header cannot be created.
  const std::string base = folder_.file("missing-folder/panel");
  EXPECT_FALSE(compileResources(store_, base.c_str(), dialogs_));
  // A failure at the header writes nothing and does not create the folder either.
  EXPECT_FALSE(std::filesystem::exists(folder_.file("missing-folder")));
}

TEST_F(CompiledStore, WithoutTheStoreFileTheHeaderStaysEmpty) {
  const std::string base = folder_.file("panel");
  // A folder placed at the .xrc path makes the store file fail after the header has been created.
  std::filesystem::create_directory(base + ".xrc");
  EXPECT_FALSE(compileResources(store_, base.c_str(), dialogs_));
  ASSERT_TRUE(storetest::fileExists(base + ".h"));
  // The header file is left empty, and no source file is attempted after the failure.
  EXPECT_EQ(storetest::readTextFile(base + ".h"), "");
  EXPECT_FALSE(storetest::fileExists(base + ".cpp"));
}

TEST_F(CompiledStore, ASourceFileThatCannotBeCreatedLeavesTheFilesBefore) {
  const std::string base = folder_.file("panel");
  // A folder at the .cpp path makes only the last step fail.
  std::filesystem::create_directory(base + ".cpp");
  EXPECT_FALSE(compileResources(store_, base.c_str(), dialogs_));
  // The header and the store text written before that step keep their contents.
  EXPECT_NE(storetest::readTextFile(base + ".h").find("#define IDS_TITLE"), std::string::npos);
  EXPECT_FALSE(storetest::readBinaryFile(base + ".xrc").empty());
}

} // namespace
