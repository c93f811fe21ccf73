// Resource entries: names made from display names, order by id, copies.
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/string_resource.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One row of the naming table. It gives the gtest case name, whether to build a bitmap (IDB_
// prefix) or a string (IDS_ prefix), the display name and id passed to the constructor, and the
// name the resource must report.
struct NameCase {
  const char* name;
  bool bitmap;
  const char* displayName;
  std::uint32_t id;
  const char* expected;
};

// Lets gtest print a failing parameter by its case name rather than as raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ResourceNames : public testing::TestWithParam<NameCase> {};

// The rows pin the naming rules: the name is upper-cased and a leading space dropped, and each
// inner blank becomes its own underscore ("a  b" gives IDS_A__B). A matching prefix is not
// doubled, but another kind's prefix is kept. An empty or all-whitespace name falls back to the id
// ("" with id 12 gives IDB_12).
const NameCase kNameCases[] = {
    {"WordsWithLeadingSpace", false, " sample rate", 7, "IDS_SAMPLE_RATE"},
    {"UnnamedBitmap", true, "", 12, "IDB_12"},
    {"OnlyWhiteSpace", false, " \t\r\n", 30, "IDS_30"},
    {"AlreadyPrefixed", false, "ids_latency", 3, "IDS_LATENCY"},
    {"OtherPrefixKept", true, "IDS_picture", 3, "IDB_IDS_PICTURE"},
    {"InnerSpacesEach", false, "a  b", 1, "IDS_A__B"},
    {"AccentsFolded", false, "d\xE9j\xE0 vu", 1, "IDS_DEJA_VU"},
};

// Names the cases after their `name` field.
struct CaseName {
  std::string operator()(const testing::TestParamInfo<NameCase>& param) const { return param.param.name; }
};

} // namespace

// Each row builds the resource kind named by its bitmap flag, then checks the name and the clone's
// name. This shows the naming holds for both constructors and survives a copy.
TEST_P(ResourceNames, AreMadeFromTheDisplayName) {
  const NameCase& c = GetParam();
  // The constructed resource is held through the base type, so name() and clone() are reached
  // through KxResource.
  std::unique_ptr<KxResource> resource;
  if (c.bitmap) {
    resource = std::make_unique<KxBitmapResource>(c.displayName, c.id);
  } else {
    resource = std::make_unique<KxStringResource>(c.displayName, c.id);
  }
  EXPECT_STREQ(resource->name().text(), c.expected);
  // A clone must report the same name as the resource it was copied from.
  std::unique_ptr<KxResource> copy(resource->clone());
  EXPECT_STREQ(copy->name().text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResourceNames, testing::ValuesIn(kNameCases), CaseName{});

TEST(KxResource, ComparesByIdAsUnsignedNumbers) {
  const KxStringResource low("a", 1);
  const KxStringResource same("b", 1);
  // 0x80000000 has the top bit set, so a signed comparison would place it below 1. The expected -1
  // shows ids compare as unsigned numbers, across the two resource kinds.
  const KxBitmapResource high("c", 0x80000000u);
  EXPECT_EQ(low.compareTo(high), -1);
  EXPECT_EQ(high.compareTo(low), 1);
  EXPECT_EQ(low.compareTo(same), 0);
  EXPECT_EQ(low.classId(), kKxObjectClassId);
}

TEST(KxResource, ClonesCarryIdNameAndPayload) {
  KxStringResource text("label", 5);
  text.setText("Latency");
  std::unique_ptr<KxResource> textCopy(text.clone());
  EXPECT_EQ(textCopy->id(), 5u);
  EXPECT_STREQ(textCopy->name().text(), "IDS_LABEL");
  EXPECT_STREQ(static_cast<KxStringResource*>(textCopy.get())->text().text(), "Latency");

  KxBitmapResource picture("header", 72);
  // Two pixels take the 8 bytes filled below with 1 to 8.
  ASSERT_TRUE(picture.setSize(2, 1));
  for (int i = 0; i < 8; ++i) {
    picture.pixels()[i] = static_cast<std::uint8_t>(i + 1);
  }
  std::unique_ptr<KxResource> pictureCopy(picture.clone());
  const auto* copy = static_cast<const KxBitmapResource*>(pictureCopy.get());
  EXPECT_EQ(copy->id(), 72u);
  ASSERT_EQ(copy->width(), 2);
  ASSERT_EQ(copy->height(), 1);
  // Distinct pointers show the clone owns its own copy of the pixels instead of sharing the
  // original's.
  ASSERT_NE(copy->pixels(), picture.pixels());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(copy->pixels()[i], i + 1);
  }
}

TEST(KxResource, RecordsReadBackWhatWasWritten) {
  KxBitmapResource picture("logo", 9);
  ASSERT_TRUE(picture.setSize(1, 2));
  picture.pixels()[7] = 0xEE;
  KxByteBuffer record;
  picture.writeRecord(record);
  // Reading starts after rewind, so readRecord sees the record written just above.
  record.rewind();
  // The resource starts with an empty name and id 0, so every value checked below must have come
  // from the record.
  KxBitmapResource back("", 0);
  back.readRecord(record);
  EXPECT_STREQ(back.name().text(), "IDB_LOGO");
  EXPECT_EQ(back.id(), 9u);
  EXPECT_EQ(back.width(), 1);
  EXPECT_EQ(back.height(), 2);
  EXPECT_EQ(back.pixels()[7], 0xEE);
}
