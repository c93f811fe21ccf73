// SetupAPI INF reading: opening and its errors, sections, keys and fields, string
// substitution, line search, the required-size contract and the INF's setup class.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Every INF in this file that must open starts with this Version section, because the opening
// cases show that a file without a matching Signature fails with ERROR_WRONG_INF_STYLE.
const std::string kHeader = "[Version]\r\nSignature=\"$CHICAGO$\"\r\n";
// Substitution table appended after a [Test] line: loop and loop2 name each other to show a
// replacement is not expanded again, per and cent serve the adjacent-names case, and mydrive ends
// in a backslash for the backslash-joining case.
const std::string kStrings = "[Strings]\nfoo=aaa\nbar=bbb\nloop=%loop2%\nloop2=%loop%\nper%%cent=abcd\n"
                             "per=1\ncent=2\nmydrive=\"C:\\\"\n";
// Expected result of ClassGuidIsReadAndChecked, compared with the GUID read from that test's
// ClassGuid line.
const GUID kMediaClass = {0x4D36E96C, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// Each test gets a fresh folder from makeTempFolder, and TearDown removes it with everything
// written there, so no test sees another test's files.
class InfFiles : public ::testing::Test {
protected:
  void SetUp() override { folder_ = kxtest::makeTempFolder(); }
  void TearDown() override { kxtest::removeTree(folder_); }

  // The default name means repeated calls in one test overwrite the same file, and each later open
  // reads the newest contents.
  std::string write(const std::string& contents, const char* name = "test.inf") {
    const std::string path = folder_ + "\\" + name;
    kxtest::writeFile(path, contents);
    return path;
  }

  // Returns INVALID_HANDLE_VALUE on failure; on success the caller must close with
  // SetupCloseInfFile. errorLine is forwarded so the opening cases can read the line the parser
  // blames.
  HINF open(const std::string& contents, UINT* errorLine = nullptr) {
    return SetupOpenInfFileA(write(contents).c_str(), nullptr, INF_STYLE_WIN4, errorLine);
  }

  std::string folder_;
};

// Cases are named by their names, in test names and in listings.
template <class Case>
void printCase(const Case& c, std::ostream* out) {
  *out << c.name;
}

// Names each parameterized instance after its case, so every name in a table must be unique and
// usable as a gtest name.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    return param.param.name;
  }
};

// Returns nullopt whenever SetupGetStringFieldA fails, for example at an index past the last
// field, which is how the loops below find the end; index 0 reads the key.
std::optional<std::string> field(INFCONTEXT& context, DWORD index) {
  char buffer[MAX_INF_STRING_LENGTH + 32];
  if (!SetupGetStringFieldA(&context, index, buffer, sizeof buffer, nullptr)) {
    return std::nullopt;
  }
  return std::string(buffer);
}

// A failed read is recorded with EXPECT, so the test still runs on to its later checks.
std::string lineText(INFCONTEXT& context) {
  char buffer[MAX_INF_STRING_LENGTH + 32];
  EXPECT_TRUE(SetupGetLineTextA(&context, nullptr, nullptr, nullptr, buffer, sizeof buffer, nullptr));
  return buffer;
}

// ---- opening ----------------------------------------------------------------------------------

struct OpenCase {
  const char* name;
  std::string contents;
  DWORD error; // 0: opens
  UINT errorLine;
};

const std::string k255(255, 'a');

const OpenCase kOpenCases[] = {
    {"NoVersionSection", "\r\n", ERROR_WRONG_INF_STYLE, 0},
    {"NoSignature", "[Version]\r\n", ERROR_WRONG_INF_STYLE, 0},
    {"EmptySignature", "[Version]\nSignature=", ERROR_WRONG_INF_STYLE, 0},
    {"OtherSignature", "[Version]\nSignature=foo", ERROR_WRONG_INF_STYLE, 0},
    {"NamesIgnoreCase", "[version]\nsignature=$chicago$", 0, 0},
    {"WindowsNtSignature", "[Version]\nSignature=\"$Windows NT$\"", 0, 0},
    {"SignatureWithMoreFields", "[Version]\nSignature=$chicago$,abcd", 0, 0},
    {"RepeatedVersionSection", "[Version]\nabc=def\n[Version]\nSignature=$chicago$", 0, 0},
    {"EmptySectionName", kHeader + "[]\r\n", 0, 0},
    {"LoneClosingBracket", kHeader + "]\r\n", 0, 0},
    {"LongestSectionName", kHeader + "[" + k255 + "]\r\n", 0, 0},
    {"SectionNameTooLong", kHeader + "[" + k255 + "a]\r\n", ERROR_SECTION_NAME_TOO_LONG, 3},
    {"UnclosedSectionName", kHeader + "[ab\r\n", ERROR_BAD_SECTION_NAME_LINE, 3},
    {"ControlZEndsSectionName", kHeader + "\n\n[ab\x1a]\n", ERROR_BAD_SECTION_NAME_LINE, 5},
    {"SectionBeforeVersion", "[abc]\n" + kHeader, 0, 0},
    {"TextBeforeFirstSection", "abc\r\n" + kHeader, ERROR_EXPECTED_SECTION_NAME, 1},
    {"TextAfterComments", ";\n;\nab\nab\n" + kHeader, ERROR_EXPECTED_SECTION_NAME, 3},
    {"CommentsBeforeFirstSection", ";aa\n;bb\n" + kHeader, 0, 0},
    // Windows accepts text outside sections in a file with a [Strings] section.
    {"TextOutsideWithStrings", "garbage1\ngarbage2\n[Strings]\n" + kHeader, 0, 0},
    {"TextOutsideWithLaterStrings", " \t\ngarbage1\n" + kHeader + "[Strings]\n", 0, 0},
};

// gtest finds PrintTo by argument-dependent lookup in this namespace, so failure messages show the
// case name rather than the bytes of the case.
void PrintTo(const OpenCase& c, std::ostream* out) { printCase(c, out); }

class InfOpening : public InfFiles, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(InfOpening, ReportsTheErrorAndItsLine) {
  const OpenCase& c = GetParam();
  // Both values start as a sentinel, so a call that never writes them cannot match the expected
  // values by chance.
  UINT errorLine = 0xDEADBEEF;
  SetLastError(0xDEADBEEF);
  const HINF inf = open(c.contents, &errorLine);
  const DWORD error = GetLastError();
  if (c.error) {
    EXPECT_EQ(inf, INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(errorLine, c.errorLine);
  } else {
    EXPECT_NE(inf, INVALID_HANDLE_VALUE);
    // Success must set the last error to ERROR_SUCCESS, not just leave it alone.
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    SetupCloseInfFile(inf);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InfOpening, ::testing::ValuesIn(kOpenCases), CaseName());

// A missing file and a missing folder give different errors: FILE_NOT_FOUND for none.inf,
// PATH_NOT_FOUND when the folder none does not exist.
TEST_F(InfFiles, MissingFilesAndFoldersFail) {
  SetLastError(0);
  EXPECT_EQ(SetupOpenInfFileA((folder_ + "\\none.inf").c_str(), nullptr, INF_STYLE_WIN4, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(SetupOpenInfFileA((folder_ + "\\none\\x.inf").c_str(), nullptr, INF_STYLE_WIN4, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// The file is written to the Windows inf folder, outside folder_, so TearDown cannot remove it;
// the DeleteFileA at the end does that. The unique name keeps it clear of INFs already there.
TEST_F(InfFiles, NameWithoutFolderIsLookedForInTheInfFolder) {
  char windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
  const std::string name = kxtest::uniqueName("kxinf") + ".inf";
  const std::string path = std::string(windows) + "\\inf\\" + name;
  kxtest::writeFile(path, kHeader + "[Found]\nwhere=inf\n");

  const HINF inf = SetupOpenInfFileA(name.c_str(), nullptr, INF_STYLE_WIN4, nullptr);
  EXPECT_NE(inf, INVALID_HANDLE_VALUE);
  INFCONTEXT context;
  EXPECT_TRUE(SetupFindFirstLineA(inf, "Found", "where", &context));
  SetupCloseInfFile(inf);
  DeleteFileA(path.c_str());
}

TEST_F(InfFiles, ByteOrderMarksChooseTheEncoding) {
  const std::string text = kHeader + "[Test]\r\nkey=value\r\n";
  // Builds UTF-16LE by hand: the FF FE mark, then each character followed by a zero byte, which is
  // right only because text is all ASCII.
  std::string utf16 = "\xFF\xFE";
  for (char c : text) {
    utf16 += c;
    utf16 += '\0';
  }
  // The second file is the same text in UTF-8 after EF BB BF; both must give the same key and
  // value.
  for (const std::string& contents : {utf16, "\xEF\xBB\xBF" + text}) {
    const HINF inf = open(contents);
    ASSERT_NE(inf, INVALID_HANDLE_VALUE);
    INFCONTEXT context;
    ASSERT_TRUE(SetupFindFirstLineA(inf, "Test", "key", &context));
    EXPECT_EQ(field(context, 1), "value");
    SetupCloseInfFile(inf);
  }
}

TEST_F(InfFiles, ClassMustMatchWhenGiven) {
  // The Class line follows kHeader directly, so it sits in [Version]; "media" matching MEDIA shows
  // the class compare ignores case.
  const std::string path = write(kHeader + "Class=MEDIA\n");
  const HINF inf = SetupOpenInfFileA(path.c_str(), "media", INF_STYLE_WIN4, nullptr);
  EXPECT_NE(inf, INVALID_HANDLE_VALUE);
  SetupCloseInfFile(inf);
  // Windows refuses an INF of another class; Wine ignores the class argument.
  if (!kxtest::runningUnderWine()) {
    SetLastError(0);
    EXPECT_EQ(SetupOpenInfFileA(path.c_str(), "Net", INF_STYLE_WIN4, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_MISMATCH));
  }
}

// Closing a null or invalid handle must leave the last error untouched, so the sentinel must still
// be there afterwards.
TEST_F(InfFiles, ClosingNothingChangesNothing) {
  SetLastError(0xDEADBEEF);
  SetupCloseInfFile(nullptr);
  SetupCloseInfFile(INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), 0xDEADBEEFu);
}

// ---- sections ---------------------------------------------------------------------------------

struct SectionCase {
  const char* name;
  // Each case's contents are appended to kHeader.
  std::string contents; // after the header; each section holds a line "x=1"
  const char* section;  // looked up
};

// A name runs from just after the first [ to the first ], keeps the blanks inside, and ignores
// blanks before [ and text after ]; lookup ignores case.
const SectionCase kSectionCases[] = {
    {"AtTheEnd", "[TestSection]\nx=1", "TestSection"},
    {"OtherCase", "[TESTSECTION]\r\nx=1", "TestSection"},
    {"BlanksAfter", "[TestSection]   \r\nx=1", "TestSection"},
    {"BlanksBeforeAndTextAfter", "   [TestSection]   dummy\r\nx=1", "TestSection"},
    {"BlanksInside", " [  Test Section  ] dummy\r\nx=1", "  Test Section  "},
    {"OpeningBracketInside", "[Test[Section]\r\nx=1", "Test[Section"},
    {"FirstClosingBracketEnds", "[Test[S]ection]\r\nx=1", "Test[S"},
    {"Empty", "[]\r\nx=1", ""},
    {"QuoteBackslashAndSemicolon", "[Te\"st\\ Sec;tion]\r\nx=1", "Te\"st\\ Sec;tion"},
};

void PrintTo(const SectionCase& c, std::ostream* out) { printCase(c, out); }

class InfSections : public InfFiles, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(InfSections, AreFoundByName) {
  const HINF inf = open(kHeader + GetParam().contents);
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  INFCONTEXT context;
  // Finding key x shows the section name was parsed exactly as given in the case.
  EXPECT_TRUE(SetupFindFirstLineA(inf, GetParam().section, "x", &context));
  SetupCloseInfFile(inf);
}

INSTANTIATE_TEST_SUITE_P(Cases, InfSections, ::testing::ValuesIn(kSectionCases), CaseName());

TEST_F(InfFiles, CommentedSectionIsNotOne) {
  // The commented header is skipped, so x=1 lands in [Version] and no TestSection exists.
  const HINF inf = open(kHeader + ";[TestSection]\nx=1\n");
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  INFCONTEXT context;
  SetLastError(0);
  EXPECT_FALSE(SetupFindFirstLineA(inf, "TestSection", nullptr, &context));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LINE_NOT_FOUND));
  SetupCloseInfFile(inf);
}

TEST_F(InfFiles, RepeatedSectionsMergeInFileOrder) {
  // [Models] and [MODELS] are one section: its lines come back in file order as A then C, skipping
  // the comment, the blank line and [Other]'s B.
  const HINF inf = open(kHeader + "[Models]\nA=one\n[Other]\nB=two\n[MODELS]\n; comment\n\nC=three\n");
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  INFCONTEXT context;
  ASSERT_TRUE(SetupFindFirstLineA(inf, "models", nullptr, &context));
  std::vector<std::string> keys;
  do {
    // "?" turns a failed key read into a visible mismatch in the vector compare.
    keys.push_back(field(context, 0).value_or("?"));
  } while (SetupFindNextLine(&context, &context));
  // Running past the section's last line makes SetupFindNextLine fail with ERROR_LINE_NOT_FOUND.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LINE_NOT_FOUND));
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "C"}));
  SetupCloseInfFile(inf);
}

// ---- keys and fields --------------------------------------------------------------------------

struct LineCase {
  const char* name;
  std::string contents; // the first line of [Test]
  // nullopt means the line has no key, so reading field 0 must fail.
  std::optional<std::string> key;
  std::vector<std::string> fields;
};

// UnclosedQuoteKeepsBackslash: the open quote runs to the line end, so the backslash is kept as
// text and does not join the next line, which becomes a line of its own.
const LineCase kLineCases[] = {
    {"KeyAndValue", "ab=cd", "ab", {"cd"}},
    {"SeveralFields", "ab=cd,ef,gh,ij", "ab", {"cd", "ef", "gh", "ij"}},
    {"LoneFieldIsItsOwnKey", "ab", "ab", {"ab"}},
    {"FieldsWithoutKey", "ab,cd", std::nullopt, {"ab", "cd"}},
    {"EqualsAfterFirstComma", "ab,cd=ef", std::nullopt, {"ab", "cd=ef"}},
    {"EmptyKey", "=abcd,ef", "", {"abcd", "ef"}},
    // A trailing backslash continues the line; blanks around it go.
    {"ContinuedKey", "ba\\\ncd=ef", "bacd", {"ef"}},
    {"BlanksAroundContinuation", "ab  \\  \ncd=ef", "abcd", {"ef"}},
    {"CommentAfterContinuation", "ab  \\ ;cc\ncd=ef", "abcd", {"ef"}},
    {"SeveralBackslashes", "ab \\ \\ \ncd=ef", "abcd", {"ef"}},
    {"ContinuedFields", "ab\\\ncd,ef", std::nullopt, {"abcd", "ef"}},
    {"BackslashInsideIsText", "ba \\ dc=xx", "ba \\ dc", {"xx"}},
    {"BackslashesInValue", "a=b\\\\c", "a", {"b\\\\c"}},
    {"BackslashBeforeEndOfFile", "ab=cd \\ ", "ab", {"cd"}},
    {"ContinuedTwice", "ba=c \\ \n \\ \n a", "ba", {"ca"}},
    {"BackslashAfterContinuation", "ba=c \\ \n \\ a", "ba", {"c\\ a"}},
    {"BackslashesAtLineStart", "  \\ a= \\ b", "\\ a", {"\\ b"}},
    // Quotes: the text between them as it stands, "" inside for a quote.
    {"QuotedPartOfKey", "Ab\"Cd\"=Ef", "AbCd", {"Ef"}},
    {"QuotedEquals", "Ab\"Cd=Ef\"", "AbCd=Ef", {"AbCd=Ef"}},
    {"DoubledQuote", "ab\"\"\"cd,ef=gh\"", "ab\"cd,ef=gh", {"ab\"cd,ef=gh"}},
    {"EmptyQuotesInKey", "ab\"\"cd=ef,gh", "abcd", {"ef", "gh"}},
    {"EmptyQuotesInValue", "ab=cd\"\"ef", "ab", {"cdef"}},
    {"QuotedComma", "ab=cd\",\"ef", "ab", {"cd,ef"}},
    {"UnclosedQuoteEndsAtLineEnd", "ab=cd\",ef", "ab", {"cd,ef"}},
    {"UnclosedQuoteKeepsBackslash", "ab=cd\",ef\\\nab", "ab", {"cd,ef\\"}},
    {"SingleQuotesAreText", "HKLM,A,B,'C',D", std::nullopt, {"HKLM", "A", "B", "'C'", "D"}},
    // Blanks.
    {"BlanksAroundItems", " a b = c , d \n", "a b", {"c", "d"}},
    {"QuotedLeadingBlank", " a b = c ,\" d\" \n", "a b", {"c", " d"}},
    {"CarriageReturnsAreBlanks", " a b\r = c\r\n", "a b", {"c"}},
    // Empty fields.
    {"EmptyFields", "a=b,,,c,,,d", "a", {"b", "", "", "c", "", "", "d"}},
    {"EmptyQuotedFields", "a=b,\"\",c,\" \",d", "a", {"b", "", "c", " ", "d"}},
    {"EmptyKeyAndFields", "=,,b", "", {"", "", "b"}},
    {"CommaFirst", ",=,,b", std::nullopt, {"", "=", "", "b"}},
    {"EmptyValue", "a=\n", "a", {""}},
    {"OnlyEquals", "=", "", {""}},
    // Comments and the end of the file.
    {"CommentEndsTheLine", "ab=cd ; more, not fields", "ab", {"cd"}},
    {"ControlZEndsValue",
     "ab=c\x1a"
     "d",
     "ab",
     {"c"}},
    {"ControlZEndsKey", "ab\x1a=cd", "ab", {"ab"}},
    {"NulIsBlank", "abcd=ef\0gh"s, "abcd", {"ef gh"}},
    {"NulInStringsValue", "foo=%bar%\n[Strings]\nbar=aaa\0bbb \0\n"s, "foo", {"aaa bbb"}},
    // Substitution from [Strings], which may come later in the file.
    {"KeyAndValueSubstituted", "%foo%=%bar%\n" + kStrings, "aaa", {"bbb"}},
    {"SubstitutedWithinText", "%foo%xx=%bar%yy\n" + kStrings, "aaaxx", {"bbbyy"}},
    {"DoublePercentIsOne", "%% %foo%=%bar%\n" + kStrings, "% aaa", {"bbb"}},
    {"QuotesInsideName", "%f\"o\"o%=ccc\n" + kStrings, "aaa", {"ccc"}},
    {"NameCutByComment", "abc=%bar;bla%\n" + kStrings, "abc", {"%bar"}},
    {"ReplacementNotSubstitutedAgain", "loop=%loop%\n" + kStrings, "loop", {"%loop2%"}},
    {"AdjacentNames", "%per%%cent%=100\n" + kStrings, "12", {"100"}},
    {"UnknownNameKept", "a=%nosuch%,x%\n" + kStrings, "a", {"%nosuch%", "x%"}},
    {"DriveRootFolder", "ab=\"%24%\"\n" + kStrings, "ab", {"C:\\"}},
    {"FolderBeforeBackslash", "ab=\"%24%\\fred\"\n" + kStrings, "ab", {"C:\\fred"}},
    {"StringBeforeBackslashKeepsBoth", "ab=\"%mydrive%\\fred\"\n" + kStrings, "ab", {"C:\\\\fred"}},
    {"DoubledBackslashesKept", "ab=C:\\\\FRED", "ab", {"C:\\\\FRED"}},
};

void PrintTo(const LineCase& c, std::ostream* out) { printCase(c, out); }

class InfLines : public InfFiles, public ::testing::WithParamInterface<LineCase> {};

TEST_P(InfLines, HaveTheirKeyFieldsAndText) {
  const LineCase& c = GetParam();
  const HINF inf = open(kHeader + "[Test]\n" + c.contents);
  ASSERT_NE(inf, INVALID_HANDLE_VALUE) << GetLastError();
  INFCONTEXT context;
  ASSERT_TRUE(SetupFindFirstLineA(inf, "Test", nullptr, &context));
  // For a key-less line field 0 fails, which the nullopt key expects.
  EXPECT_EQ(field(context, 0), c.key);
  if (c.key) {
    INFCONTEXT byKey;
    // Searching by the key read back must land on the same line, so the key that is stored and the
    // key that is searched match.
    EXPECT_TRUE(SetupFindFirstLineA(inf, "Test", c.key->c_str(), &byKey));
    EXPECT_EQ(byKey.Line, context.Line);
  }
  std::vector<std::string> fields;
  // Fields are read from index 1 until the first index where field() fails.
  for (DWORD i = 1; std::optional<std::string> f = field(context, i); ++i) {
    fields.push_back(*f);
  }
  EXPECT_EQ(fields, c.fields);
  // The field count leaves out the key: "ab=cd,ef,gh,ij" counts 4.
  EXPECT_EQ(SetupGetFieldCount(&context), c.fields.size());
  std::string joined;
  for (std::size_t i = 0; i < c.fields.size(); ++i) {
    joined += (i ? "," : "") + c.fields[i];
  }
  // Line text is the fields without the key, joined by single commas and without their quotes:
  // DoubledQuote gives ab"cd,ef=gh.
  EXPECT_EQ(lineText(context), joined);
  SetupCloseInfFile(inf);
}

INSTANTIATE_TEST_SUITE_P(Cases, InfLines, ::testing::ValuesIn(kLineCases), CaseName());

TEST_F(InfFiles, KeysAreFoundOnlyAfterSubstitution) {
  const HINF inf = open(kHeader + "[Test]\n%foo%=x\n" + kStrings);
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  INFCONTEXT context;
  SetLastError(0);
  // Keys are stored after substitution: "%foo%" is not found, while "AAA" matches aaa because the
  // search ignores case, as it does for the section name "TEST".
  EXPECT_FALSE(SetupFindFirstLineA(inf, "Test", "%foo%", &context));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LINE_NOT_FOUND));
  EXPECT_TRUE(SetupFindFirstLineA(inf, "TEST", "AAA", &context));
  SetupCloseInfFile(inf);
}

TEST_F(InfFiles, SystemFolderNumbersAreTheSystemsFolders) {
  char windows[MAX_PATH], system[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
  ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
  // The expectations show %10% as the Windows folder, %11% as the system folder and %17% as the
  // Windows inf folder; all are lowercased before comparing because path case may differ.
  const HINF inf = open(kHeader + "[Test]\nfolders=%10%,%11%,%17%\\x.inf\n");
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  INFCONTEXT context;
  ASSERT_TRUE(SetupFindFirstLineA(inf, "Test", "folders", &context));
  EXPECT_EQ(kxtest::lower(field(context, 1).value_or("")), kxtest::lower(windows));
  EXPECT_EQ(kxtest::lower(field(context, 2).value_or("")), kxtest::lower(system));
  EXPECT_EQ(kxtest::lower(field(context, 3).value_or("")),
            kxtest::lower(std::string(windows) + "\\inf\\x.inf"));
  SetupCloseInfFile(inf);
}

// ---- line search ------------------------------------------------------------------------------

const std::string kSearchInf = kHeader +
                               "[Sectionname]\nKeyname1=Field1,Field2,Field3\n\nKeyname2=Field4,Field5\n"
                               "Keyname1=Field6\n[Empty]\n";

TEST_F(InfFiles, LinesAreFoundByKeyAndInOrder) {
  const HINF inf = open(kSearchInf);
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  INFCONTEXT context;
  SetLastError(0xDEADBEEF);
  // A missing section, an empty section and a missing key all fail the same way, with
  // ERROR_LINE_NOT_FOUND.
  EXPECT_FALSE(SetupFindFirstLineA(inf, "ImNotThere", nullptr, &context));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LINE_NOT_FOUND));
  EXPECT_FALSE(SetupFindFirstLineA(inf, "Empty", nullptr, &context));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LINE_NOT_FOUND));
  EXPECT_FALSE(SetupFindFirstLineA(inf, "Sectionname", "ImNotThere", &context));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LINE_NOT_FOUND));

  SetLastError(0xDEADBEEF);
  ASSERT_TRUE(SetupFindFirstLineA(inf, "sectionNAME", "keyname1", &context));
  // A successful search sets the last error to ERROR_SUCCESS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(field(context, 3), "Field3");
  INFCONTEXT next;
  EXPECT_FALSE(SetupFindNextMatchLineA(&context, "ImNotThere", &next));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LINE_NOT_FOUND));
  // The search starts after the current line, so it skips the first Keyname1 and finds the one
  // holding Field6.
  ASSERT_TRUE(SetupFindNextMatchLineA(&context, "KEYNAME1", &next));
  EXPECT_EQ(field(next, 1), "Field6");
  ASSERT_TRUE(SetupFindNextMatchLineA(&context, nullptr, &next)); // any line: the next one
  EXPECT_EQ(field(next, 0), "Keyname2");
  ASSERT_TRUE(SetupFindNextLine(&next, &next));
  EXPECT_EQ(field(next, 0), "Keyname1");
  SetLastError(0);
  EXPECT_FALSE(SetupFindNextLine(&next, &next));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LINE_NOT_FOUND));
  SetupCloseInfFile(inf);
}

// With no context, the section and key name the line; a null key takes the section's first line.
TEST_F(InfFiles, LineTextIsFoundByNameWithoutContext) {
  const HINF inf = open(kSearchInf);
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  char buffer[64];
  DWORD required = 0;
  SetLastError(0);
  EXPECT_FALSE(SetupGetLineTextA(nullptr, inf, "ImNotThere", "ImNotThere", buffer, sizeof buffer, &required));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LINE_NOT_FOUND));
  EXPECT_FALSE(
      SetupGetLineTextA(nullptr, inf, "Sectionname", "ImNotThere", buffer, sizeof buffer, &required));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LINE_NOT_FOUND));
  ASSERT_TRUE(SetupGetLineTextA(nullptr, inf, "Sectionname", "Keyname2", buffer, sizeof buffer, &required));
  EXPECT_STREQ(buffer, "Field4,Field5");
  // "Field4,Field5" is 13 characters, plus 1 for the terminator, giving 14.
  EXPECT_EQ(required, 14u);
  ASSERT_TRUE(SetupGetLineTextA(nullptr, inf, "Sectionname", nullptr, buffer, sizeof buffer, &required));
  EXPECT_STREQ(buffer, "Field1,Field2,Field3");
  SetupCloseInfFile(inf);
}

// ---- required sizes ---------------------------------------------------------------------------

TEST_F(InfFiles, TooSmallBuffersGetTheRequiredSize) {
  const HINF inf = open(kHeader + "[Test]\nkey=value,second\n");
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  INFCONTEXT context;
  ASSERT_TRUE(SetupFindFirstLineA(inf, "Test", "key", &context));
  char buffer[32];

  // String fields: "value" needs 6.
  DWORD required = 0;
  // A null buffer of size 0 only reports the size and still returns TRUE.
  EXPECT_TRUE(SetupGetStringFieldA(&context, 1, nullptr, 0, &required));
  EXPECT_EQ(required, 6u);
  required = 0;
  std::memset(buffer, 'x', sizeof buffer);
  SetLastError(0);
  // Five bytes is one short, so the call fails with ERROR_INSUFFICIENT_BUFFER yet still reports 6.
  EXPECT_FALSE(SetupGetStringFieldA(&context, 1, buffer, 5, &required));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(required, 6u);
  EXPECT_TRUE(SetupGetStringFieldA(&context, 1, buffer, 6, nullptr));
  EXPECT_STREQ(buffer, "value");
  // Field 0 is the key "key": 3 characters plus the terminator gives 4.
  EXPECT_TRUE(SetupGetStringFieldA(&context, 0, nullptr, 0, &required));
  EXPECT_EQ(required, 4u);
  EXPECT_FALSE(SetupGetStringFieldA(&context, 3, buffer, sizeof buffer, &required)); // past the last field

  // Line text: "value,second" needs 13.
  EXPECT_TRUE(SetupGetLineTextA(&context, nullptr, nullptr, nullptr, nullptr, 0, &required));
  EXPECT_EQ(required, 13u);
  required = 0;
  SetLastError(0);
  // Twelve bytes is one short, so the call fails with ERROR_INSUFFICIENT_BUFFER and still reports
  // 13.
  EXPECT_FALSE(SetupGetLineTextA(&context, nullptr, nullptr, nullptr, buffer, 12, &required));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(required, 13u);
  EXPECT_TRUE(SetupGetLineTextA(&context, nullptr, nullptr, nullptr, buffer, 13, nullptr));
  EXPECT_STREQ(buffer, "value,second");
  SetupCloseInfFile(inf);
}

// ---- the INF's setup class ---------------------------------------------------------------------

TEST_F(InfFiles, ClassOfAMissingFileIsFileNotFound) {
  const std::string path = folder_ + "\\none.inf";
  GUID guid;
  char name[MAX_PATH];
  DWORD count = 0;
  SetLastError(0);
  // The missing file is reported as ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(SetupDiGetINFClassA(path.c_str(), &guid, name, MAX_PATH, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing file is reported before bad arguments.
  EXPECT_FALSE(SetupDiGetINFClassA(path.c_str(), nullptr, name, MAX_PATH, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(InfFiles, ClassNeedsASignatureAndAClassLine) {
  GUID guid;
  char name[MAX_PATH];
  DWORD count = 0;
  // An empty file, a [Version] with a Class line but no Signature, and a Signature with no Class
  // line all fail.
  EXPECT_FALSE(SetupDiGetINFClassA(write("").c_str(), &guid, name, MAX_PATH, &count));
  EXPECT_FALSE(
      SetupDiGetINFClassA(write("[Version]\r\nClass=WINE\r\n").c_str(), &guid, name, MAX_PATH, &count));
  EXPECT_FALSE(SetupDiGetINFClassA(write(kHeader).c_str(), &guid, name, MAX_PATH, &count));
}

TEST_F(InfFiles, ClassNameWithTheRequiredSize) {
  const std::string path = write(kHeader + "Class=WINE\r\n");
  GUID guid;
  char name[MAX_PATH];
  DWORD count = 0xDEADBEEF;
  ASSERT_TRUE(SetupDiGetINFClassA(path.c_str(), &guid, name, MAX_PATH, &count));
  EXPECT_STREQ(name, "WINE");
  // The count includes the terminator: "WINE" gives 5, so a buffer of exactly 5 works and 4 fails
  // while still reporting 5.
  EXPECT_EQ(count, 5u);
  EXPECT_TRUE(SetupDiGetINFClassA(path.c_str(), &guid, name, 5, &count));
  count = 0xDEADBEEF;
  SetLastError(0);
  EXPECT_FALSE(SetupDiGetINFClassA(path.c_str(), &guid, name, 4, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 5u);

  SetLastError(0);
  // With the file present, a null path, GUID or name buffer each give ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(SetupDiGetINFClassA(nullptr, &guid, name, MAX_PATH, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(SetupDiGetINFClassA(path.c_str(), nullptr, name, MAX_PATH, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(SetupDiGetINFClassA(path.c_str(), &guid, nullptr, MAX_PATH, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(InfFiles, ClassGuidIsReadAndChecked) {
  GUID guid{};
  char name[MAX_PATH];
  DWORD count = 0;
  // The ClassGuid is read in its braced, lowercase-hex form, and "MEDIA" gives a count of 6.
  ASSERT_TRUE(SetupDiGetINFClassA(
      write(kHeader + "Class=MEDIA\r\nClassGuid={4d36e96c-e325-11ce-bfc1-08002be10318}\r\n").c_str(), &guid,
      name, MAX_PATH, &count));
  EXPECT_STREQ(name, "MEDIA");
  EXPECT_EQ(count, 6u);
  EXPECT_TRUE(IsEqualGUID(guid, kMediaClass));

  SetLastError(0);
  // A ClassGUID value that is not a GUID makes the whole call fail with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(SetupDiGetINFClassA(write(kHeader + "Class=MEDIA\r\nClassGUID=WINE\r\n").c_str(), &guid, name,
                                   MAX_PATH, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
