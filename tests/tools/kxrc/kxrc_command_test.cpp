// kxrc as a user runs it: build, check and dump on files of the machine, with the exit
// codes and messages each outcome gives.
#include <tools/kxrc/kxrc_command.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <tests/support/host_folder.h>
#include <tests/winapi/gdi32_test_support.h>
#include <vector>

namespace {

// code stays -1 unless runKxrc has set it.
struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the command in-process, like a command line whose argv[0] is "kxrc". The argv pointers
// point into args, which outlives the call.
Outcome kxrc(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"kxrc"};
  for (const std::string& arg : args) {
    argv.push_back(arg.c_str());
  }
  std::ostringstream out;
  std::ostringstream err;
  Outcome run;
  run.code = runKxrc(static_cast<int>(argv.size()), argv.data(), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

void writeFile(const std::string& path, const std::string& contents) {
  // The temporary stream is flushed and closed at the end of the statement. Binary mode writes
  // newlines unchanged.
  std::ofstream(path, std::ios::binary) << contents;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each test gets a fresh folder holding a 5 × 3 BMP and a source with a palette entry, two strings
// and a bitmap that refers to logo.bmp.
class KxrcCommand : public ::testing::Test {
protected:
  void SetUp() override {
    picture_ = kxtest::testPicture(5, 3, 7);
    const std::vector<BYTE> bmp = kxtest::encodeBmp(picture_, 24, false);
    writeFile(folder_.file("logo.bmp"), std::string(bmp.begin(), bmp.end()));
    writeFile(source_, "palette 3 1 2 3\n"
                       "string 1 title \"Hello\"\n"
                       "string 2 note \"two\\nlines \\\"quoted\\\"\"\n"
                       "bitmap 9 logo logo.bmp\n");
  }

  // folder_ is declared before source_ and base_, so it is constructed first; their initializers
  // can then call folder_.file().
  kxtest::HostFolder folder_;
  std::string source_ = folder_.file("store.kxrc");
  std::string base_ = folder_.file("store");
  kxtest::Picture picture_;
};

TEST_F(KxrcCommand, BuildWritesOutputsThatCheckAcceptsAndDumpReads) {
  const Outcome build = kxrc({"build", source_, "--output", base_});
  ASSERT_EQ(build.code, 0) << build.err;
  // The build summary counts the two strings and the single bitmap from SetUp's source.
  EXPECT_TRUE(contains(build.out, "2 strings and 1 bitmaps"));
  EXPECT_TRUE(contains(readFile(base_ + ".h"), "#define IDB_LOGO"));
  EXPECT_EQ(kxrc({"check", source_, base_}).code, 0);

  for (const std::string& file : {base_ + ".cpp", base_ + ".xrc"}) {
    SCOPED_TRACE(file);
    const Outcome dump = kxrc({"dump", file});
    ASSERT_EQ(dump.code, 0) << dump.err;
    // This is how dump prints the palette line "palette 3 1 2 3".
    EXPECT_TRUE(contains(dump.out, "   3    1   2   3\n"));
    EXPECT_TRUE(contains(dump.out, "strings: 2\n"));
    EXPECT_TRUE(contains(dump.out, "           1  IDS_TITLE  \"Hello\"\n"));
    EXPECT_TRUE(contains(dump.out, "           2  IDS_NOTE  \"two\\nlines \\\"quoted\\\"\"\n"));
    EXPECT_TRUE(contains(dump.out, "bitmaps: 1\n           9  IDB_LOGO  5 x 3\n"));
  }
  // Only the .cpp form is dumped as generated source; both forms must give the same listing above.
  EXPECT_TRUE(contains(kxrc({"dump", base_ + ".cpp"}).out, "generated source"));

  // A store text broken into lines reads as well.
  std::string lines = readFile(base_ + ".xrc");
  // Each insertion shifts the rest by one, so stepping by 79 cuts the text into lines of 78
  // characters: newlines land at offsets 78, 157, 236 and so on.
  for (std::size_t at = 78; at < lines.size(); at += 79) {
    lines.insert(at, "\n");
  }
  writeFile(folder_.file("lines.txt"), lines);
  EXPECT_TRUE(contains(kxrc({"dump", folder_.file("lines.txt")}).out, "IDB_LOGO  5 x 3"));
}

// The pixels of a PNG written with stored deflate blocks: the scan lines without their
// filter bytes, red, green, blue.
std::vector<std::uint8_t> storedPngRows(const std::string& png, int width, int height) {
  std::vector<std::uint8_t> rows;
  std::string data;
  // Chunks start after the 8-byte signature. Each is a 4-byte big-endian length, a 4-byte type,
  // the data and a 4-byte CRC, hence length + 12. Only IDAT data is kept.
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(png[i]); };
    const std::size_t length =
        (std::size_t{byte(at)} << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
    if (png.compare(at + 4, 4, "IDAT") == 0) {
      data += png.substr(at + 8, length);
    }
    at += length + 12;
  }
  std::string raw;
  // Skips the 2-byte zlib header and reads only stored deflate blocks. Each has a header byte
  // whose bit 0 marks the last block, a 2-byte little-endian length, 2 more bytes, then the
  // block's bytes.
  for (std::size_t at = 2; at + 5 <= data.size();) {
    const std::size_t size =
        static_cast<std::uint8_t>(data[at + 1]) | (static_cast<std::uint8_t>(data[at + 2]) << 8);
    raw += data.substr(at + 5, size);
    const bool last = data[at] & 1;
    at += 5 + size;
    if (last) {
      break;
    }
  }
  // Each scan line is one filter byte and three bytes per pixel: 16 bytes for width 5.
  const std::size_t stride = static_cast<std::size_t>(width) * 3 + 1;
  // If raw holds too few bytes, fewer rows are returned and the comparison fails instead of
  // reading past the end.
  for (int y = 0; y < height && (y + 1) * stride <= raw.size(); ++y) {
    rows.insert(rows.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * stride + 1),
                raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
  }
  return rows;
}

TEST_F(KxrcCommand, DumpWritesEachBitmapAsPng) {
  ASSERT_EQ(kxrc({"build", source_, "--output", base_}).code, 0);
  const std::string prefix = folder_.file("out-");
  const Outcome dump = kxrc({"dump", base_ + ".xrc", "--png", prefix});
  ASSERT_EQ(dump.code, 0) << dump.err;
  const std::string png = readFile(prefix + "IDB_LOGO.png");
  ASSERT_GT(png.size(), 33u);
  // The 8-byte PNG signature comes first, and IHDR's type sits at offset 12, after its length.
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // Width 5 and height 3 are stored as big-endian 32-bit values.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\5\0\0\0\3", 8));
  std::vector<std::uint8_t> expected;
  // The expected pixels follow picture_.pixels in order, as red, green, blue.
  for (const COLORREF colour : picture_.pixels) {
    expected.insert(expected.end(), {GetRValue(colour), GetGValue(colour), GetBValue(colour)});
  }
  EXPECT_EQ(storedPngRows(png, 5, 3), expected);
}

TEST_F(KxrcCommand, CheckNamesEveryOutputThatDiffers) {
  ASSERT_EQ(kxrc({"build", source_, "--output", base_}).code, 0);
  // One more string changes the header, the store text and the generated source, so check must
  // name all three.
  writeFile(source_, readFile(source_) + "string 3 more \"more\"\n");
  Outcome check = kxrc({"check", source_, base_});
  EXPECT_EQ(check.code, 4);
  EXPECT_TRUE(contains(check.err, "differs " + base_ + ".h"));
  EXPECT_TRUE(contains(check.err, "differs " + base_ + ".xrc"));
  EXPECT_TRUE(contains(check.err, "differs " + base_ + ".cpp"));
  EXPECT_TRUE(contains(check.err, "run: kxrc build"));

  ASSERT_EQ(kxrc({"build", source_, "--output", base_}).code, 0);
  // With base_.cpp removed and a base_1.cpp added that this short store does not chain to, check
  // reports one file missing and one left over.
  std::filesystem::remove(base_ + ".cpp");
  writeFile(base_ + "_1.cpp", "stale\n");
  check = kxrc({"check", source_, base_});
  EXPECT_EQ(check.code, 4);
  EXPECT_TRUE(contains(check.err, "missing " + base_ + ".cpp"));
  EXPECT_TRUE(contains(check.err, "left over " + base_ + "_1.cpp"));
}

TEST_F(KxrcCommand, ALongStoreChainsItsSourcesAndDumpFollowsThem) {
  // Noise does not compress: a 420 x 420 picture makes a text of more than 10,000 lines.
  kxtest::Picture noise{420, 420, {}};
  // The fixed seed makes every run build the same picture and the same chain.
  std::mt19937 random(7);
  for (int i = 0; i < 420 * 420; ++i) {
    // The mask keeps 24 bits per pixel of colour.
    noise.pixels.push_back(random() & 0xFFFFFF);
  }
  const std::vector<BYTE> bmp = kxtest::encodeBmp(noise, 24, false);
  writeFile(folder_.file("noise.bmp"), std::string(bmp.begin(), bmp.end()));
  writeFile(source_, "bitmap 1 noise noise.bmp\n");
  ASSERT_EQ(kxrc({"build", source_, "--output", base_}).code, 0);
  // The store is too long for one source, so a second file with suffix _1 is written.
  ASSERT_TRUE(std::filesystem::exists(base_ + "_1.cpp"));
  EXPECT_EQ(kxrc({"check", source_, base_}).code, 0);
  const Outcome dump = kxrc({"dump", base_ + ".cpp"});
  ASSERT_EQ(dump.code, 0) << dump.err;
  EXPECT_TRUE(contains(dump.out, "IDB_NOISE  420 x 420"));
  // dump reports the store text it rebuilt from the chain; its length must equal the .xrc file's.
  EXPECT_TRUE(contains(dump.out, std::to_string(readFile(base_ + ".xrc").size()) + " characters"));

  // Without the second link, dump of the chain fails with exit 1 and names that file.
  std::filesystem::remove(base_ + "_1.cpp");
  const Outcome broken = kxrc({"dump", base_ + ".cpp"});
  EXPECT_EQ(broken.code, 1);
  EXPECT_TRUE(contains(broken.err, "cannot read " + base_ + "_1.cpp"));
}

TEST_F(KxrcCommand, InputThatDoesNotHoldExitsWithOne) {
  ASSERT_EQ(kxrc({"build", source_, "--output", base_}).code, 0);
  writeFile(folder_.file("bad.kxrc"), "string 1 a \"a\"\nstring 1 b \"b\"\n");
  writeFile(folder_.file("nobitmap.kxrc"), "bitmap 4 gone gone.bmp\n");
  writeFile(folder_.file("prose.txt"), "Not a store, just words.\n");
  writeFile(folder_.file("short.txt"), "#\n");
  std::string miscounted = readFile(base_ + ".cpp");
  // The first write line's count is lowered from 78 to 77, so the count no longer matches its
  // text.
  miscounted.replace(miscounted.find("\",78);"), 6, "\",77);");
  writeFile(folder_.file("miscounted.cpp"), miscounted);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each message only has to appear in stderr; some leave out the path so they match however it is
  // written.
  const std::vector<Case> cases = {
      {{"build", folder_.file("missing.kxrc"), "-o", base_}, "cannot read " + folder_.file("missing.kxrc")},
      {{"build", folder_.file("bad.kxrc"), "-o", base_},
       folder_.file("bad.kxrc") + ":2: the id 1 is used twice"},
      {{"check", folder_.file("nobitmap.kxrc"), base_}, ":1: cannot read the bitmap file"},
      {{"dump", folder_.file("prose.txt")}, "is neither a store text nor a generated source"},
      {{"dump", folder_.file("short.txt")}, "does not expand to a store image"},
      {{"dump", folder_.file("miscounted.cpp")}, ":6: a write line whose count is not its length"},
      {{"dump", folder_.file("none.xrc")}, "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const Outcome run = kxrc(c.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(contains(run.err, c.message)) << run.err;
  }
}

TEST_F(KxrcCommand, CommandLineErrorsExitWithTwoAndHelpWithZero) {
  // Exit 2 covers a missing command, a missing --output, a missing dump file, an unknown command
  // and an unknown option.
  EXPECT_EQ(kxrc({}).code, 2);
  EXPECT_EQ(kxrc({"build", source_}).code, 2);
  EXPECT_EQ(kxrc({"dump"}).code, 2);
  EXPECT_EQ(kxrc({"compile", source_}).code, 2);
  EXPECT_EQ(kxrc({"dump", base_ + ".xrc", "--colour"}).code, 2);
  const Outcome help = kxrc({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(contains(help.out, "Exit codes:"));
}

TEST_F(KxrcCommand, OutputsThatCannotBeWrittenExitWithThree) {
  // The output folder does not exist, so writing fails with exit 3, as a --png prefix inside a
  // missing folder does.
  const Outcome build = kxrc({"build", source_, "--output", folder_.file("missing/store")});
  EXPECT_EQ(build.code, 3);
  EXPECT_TRUE(contains(build.err, "cannot write"));
  ASSERT_EQ(kxrc({"build", source_, "--output", base_}).code, 0);
  EXPECT_EQ(kxrc({"dump", base_ + ".xrc", "--png", folder_.file("missing/")}).code, 3);
}

} // namespace
