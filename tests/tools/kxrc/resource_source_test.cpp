// The resource compiler's source reader: what each line kind takes, and a message with the
// line number for every line that does not hold.
#include <tools/kxrc/resource_source.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ResourceSource, ReadsPaletteStringsAndBitmaps) {
  const std::string text = "# a comment\n"
                           "\n"
                           "palette 14 1 2 3\r\n"
                           "string 7 sample_rate \"Say \\\"hi\\\"\\n\\tback\\\\slash \\xE9\"\n"
                           "  bitmap 72 header pictures/header.bmp   \n";
  ResourceSource source;
  std::vector<std::string> errors;
  ASSERT_TRUE(readResourceSource(text, source, errors));
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(source.palette.size(), 1u);
  EXPECT_EQ(source.palette[0].index, 14);
  EXPECT_EQ(source.palette[0].red, 1);
  EXPECT_EQ(source.palette[0].green, 2);
  EXPECT_EQ(source.palette[0].blue, 3);
  ASSERT_EQ(source.strings.size(), 1u);
  EXPECT_EQ(source.strings[0].id, 7u);
  EXPECT_EQ(source.strings[0].name, "sample_rate");
  EXPECT_EQ(source.strings[0].text, "Say \"hi\"\n\tback\\slash \xE9");
  ASSERT_EQ(source.bitmaps.size(), 1u);
  EXPECT_EQ(source.bitmaps[0].id, 72u);
  EXPECT_EQ(source.bitmaps[0].name, "header");
  EXPECT_EQ(source.bitmaps[0].file, "pictures/header.bmp");
  EXPECT_EQ(source.bitmaps[0].line, 5);
}

struct BadLine {
  const char* line;
  const char* message;
};

class ResourceSourceErrors : public ::testing::TestWithParam<BadLine> {};

// Each bad line is placed second, after a valid string with id 1. The single error carries "2: ",
// and "string 1 again" meets a real duplicate.
TEST_P(ResourceSourceErrors, NameTheLineAndWhatIsWrong) {
  ResourceSource source;
  std::vector<std::string> errors;
  const std::string text = std::string("string 1 first \"ok\"\n") + GetParam().line + "\n";
  EXPECT_FALSE(readResourceSource(text, source, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], std::string("2: ") + GetParam().message);
  EXPECT_EQ(source.strings.size(), 1u); // the good line is kept
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ResourceSourceErrors,
    ::testing::Values(BadLine{"colour 1 2 3 4", "unknown entry \"colour\" (palette, string or bitmap)"},
                      BadLine{"palette 15 0 0 0", "a palette index from 0 to 14 expected"},
                      BadLine{"palette 1 0 256 0", "colour components from 0 to 255 expected"},
                      BadLine{"palette 1 0 0", "colour components from 0 to 255 expected"},
                      BadLine{"palette 1 0 0 0 0", "unexpected words at the end of the line"},
                      BadLine{"string 0 zero \"x\"", "an id from 1 to 4294967295 expected"},
                      BadLine{"string 4294967296 big \"x\"", "an id from 1 to 4294967295 expected"},
                      BadLine{"string -3 neg \"x\"", "an id from 1 to 4294967295 expected"},
                      BadLine{"string 1 again \"x\"", "the id 1 is used twice"},
                      BadLine{"string 2 bad.name \"x\"",
                              "a name of letters, digits, \"_\" and \"-\" expected"},
                      BadLine{"string 2 name", "a text in double quotes expected"},
                      BadLine{"string 2 name \"open", "the text has no closing double quote"},
                      BadLine{"string 2 name \"x\\", "the text ends in a backslash"},
                      BadLine{"string 2 name \"\\q\"", "unknown escape \\q"},
                      BadLine{"string 2 name \"\\x4\"", "\\x needs two hexadecimal digits"},
                      BadLine{"string 2 name \"\\x00\"", "a text cannot hold a zero byte"},
                      BadLine{"string 2 name \"x\" more", "unexpected words at the end of the line"},
                      BadLine{"bitmap 2 picture", "a bitmap file expected"},
                      BadLine{"bitmap 2", "a name of letters, digits, \"_\" and \"-\" expected"}));

// The same id 3 on a string and a bitmap is no duplicate.
TEST(ResourceSource, StringsAndBitmapsHaveIdsOfTheirOwn) {
  ResourceSource source;
  std::vector<std::string> errors;
  EXPECT_TRUE(readResourceSource("string 3 a \"a\"\nbitmap 3 b b.bmp\n", source, errors));
  EXPECT_TRUE(errors.empty());
}

} // namespace
