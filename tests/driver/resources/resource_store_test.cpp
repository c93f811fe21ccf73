// The resource store read from its text form: palette, dialog records, string and bitmap
// tables, with texts written independently of the library.
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/resource_store.h>
#include <driver/resources/string_resource.h>

#include "store_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using storetest::Bytes;
using storetest::ImageWriter;

namespace {

// One palette entry as three 8-bit channels, to compare with a KxColour.
struct Rgb {
  std::uint8_t r, g, b;
};

// The default palette as the store's description gives it.
const Rgb kDefaultPalette[15] = {{192, 192, 192}, {255, 255, 255}, {64, 64, 64},    {0, 0, 0},
                                 {128, 128, 128}, {0, 0, 128},     {128, 128, 128}, {255, 255, 255},
                                 {192, 192, 192}, {64, 64, 192},   {0, 0, 0},       {64, 64, 64},
                                 {128, 128, 128}, {192, 192, 192}, {255, 255, 255}};

KxByteBuffer bufferOf(const std::string& text) {
  KxByteBuffer buffer;
  buffer.write(text.data(), static_cast<std::int32_t>(text.size()));
  return buffer;
}

bool loadText(KxResourceStore& store, const std::string& text) {
  KxByteBuffer buffer = bufferOf(text);
  return store.load(buffer);
}

// The store loads only the text form, so an image built in bytes is first encoded with
// storetest::storeText.
bool loadImage(KxResourceStore& store, const Bytes& image) {
  return loadText(store, storetest::storeText(image));
}

void expectColour(const KxColour& colour, const Rgb& expected) {
  EXPECT_EQ(colour.red(), expected.r);
  EXPECT_EQ(colour.green(), expected.g);
  EXPECT_EQ(colour.blue(), expected.b);
}

// Checks the entries from index from up to 14 against the default table, so tests can skip the
// entries they set themselves.
void expectDefaultPalette(const KxResourceStore& store, int from) {
  for (int i = from; i < 15; ++i) {
    SCOPED_TRACE(i);
    expectColour(store.colour(i), kDefaultPalette[i]);
  }
}

// A palette of 15 distinct colours, entry i being (i, 100 + i, 200 + i).
void writeDistinctPalette(ImageWriter& w) {
  for (int i = 0; i < 15; ++i) {
    w.colour(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(100 + i),
             static_cast<std::uint8_t>(200 + i));
  }
}

// Palette, no dialogs, the string records given, no bitmaps.
Bytes imageWithStrings(const std::vector<Bytes>& strings) {
  // The image order is the palette, a 32-bit dialog count, then the string table and the bitmap
  // table.
  ImageWriter w;
  writeDistinctPalette(w);
  w.u32(0);
  const Bytes strings_ = storetest::table(strings);
  w.bytes.insert(w.bytes.end(), strings_.begin(), strings_.end());
  const Bytes bitmaps = storetest::table({});
  w.bytes.insert(w.bytes.end(), bitmaps.begin(), bitmaps.end());
  return w.bytes;
}

// The found flag is ignored; a missing id gives an empty string, because findString empties its
// output when it finds nothing.
std::string textOf(const KxResourceStore& store, std::uint32_t id) {
  KxString text;
  store.findString(id, text);
  return text.text();
}

} // namespace

TEST(KxResourceStore, StartsEmptyWithTheDefaultPalette) {
  KxResourceStore store;
  EXPECT_EQ(store.nextId(), 1u);
  EXPECT_EQ(store.dialogCount(), 0);
  EXPECT_EQ(store.strings().count(), 0);
  EXPECT_EQ(store.imageLength(), 0);
  expectDefaultPalette(store, 0);
}

TEST(KxResourceStore, AnEmptyTextGivesAnEmptyStoreAndLookupsFindNothing) {
  KxResourceStore store;
  ASSERT_TRUE(loadImage(store, imageWithStrings({storetest::stringRecord("IDS_A", 1, "a")})));
  ASSERT_EQ(store.strings().count(), 1);

  // Loading an empty text after a full one drops every earlier resource and brings back the
  // default palette and a next id of 1.
  EXPECT_TRUE(loadText(store, ""));
  EXPECT_EQ(store.strings().count(), 0);
  EXPECT_EQ(store.bitmaps().count(), 0);
  EXPECT_EQ(store.dialogCount(), 0);
  EXPECT_EQ(store.nextId(), 1u);
  expectDefaultPalette(store, 0);
  KxString text("stale");
  // A failed lookup also clears the text it was given, so a stale value cannot pass for a result.
  EXPECT_FALSE(store.findString(1, text));
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(store.findBitmap(1), nullptr);
}

TEST(KxResourceStore, PaletteIndexesOutsideTheRangeGiveEntryZero) {
  KxResourceStore store;
  ASSERT_TRUE(loadImage(store, imageWithStrings({})));
  for (int index : {15, -1, 1000, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(index);
    // The index 15 and any negative or far-out index all give entry 0, (0, 100, 200).
    expectColour(store.colour(index), Rgb{0, 100, 200});
  }
  expectColour(store.colour(14), Rgb{14, 114, 214});
}

TEST(KxResourceStore, NextIdFollowsTheHighestIdAndTheTableIsSortedById) {
  KxResourceStore store;
  ASSERT_TRUE(loadImage(store, imageWithStrings({storetest::stringRecord("IDS_ONE", 1, "one"),
                                                 storetest::stringRecord("IDS_FIVE", 5, "five"),
                                                 storetest::stringRecord("IDS_THREE", 3, "three")})));
  // The next id is the highest id plus one, 5 + 1 = 6, whatever order the records came in.
  EXPECT_EQ(store.nextId(), 6u);
  ASSERT_EQ(store.strings().count(), 3);
  const std::uint32_t order[] = {1, 3, 5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<const KxResource*>(store.strings().at(i))->id(), order[i]);
  }
  EXPECT_EQ(textOf(store, 5), "five");
  EXPECT_EQ(textOf(store, 3), "three");
  const auto* three = static_cast<const KxStringResource*>(store.strings().at(1));
  EXPECT_STREQ(three->name().text(), "IDS_THREE");
  KxString missing("stale");
  EXPECT_FALSE(store.findString(4, missing));
  EXPECT_TRUE(missing.isEmpty());
}

TEST(KxResourceStore, EmptyInnerBuffersAreSkipped) {
  KxResourceStore store;
  // The empty records take no id and give no string, so only id 9 counts and the next id is 10.
  ASSERT_TRUE(loadImage(store, imageWithStrings({{}, storetest::stringRecord("IDS_X", 9, "x"), {}})));
  EXPECT_EQ(store.strings().count(), 1);
  EXPECT_EQ(textOf(store, 9), "x");
  EXPECT_EQ(store.nextId(), 10u);
}

TEST(KxResourceStore, OfEqualIdsTheFirstInTheTableIsFound) {
  KxResourceStore store;
  ASSERT_TRUE(loadImage(store, imageWithStrings({storetest::stringRecord("IDS_B", 7, "second"),
                                                 storetest::stringRecord("IDS_A", 4, "first"),
                                                 storetest::stringRecord("IDS_C", 4, "later")})));
  // Two records share id 4; the one earlier in the table ("first") wins over "later", even after
  // sorting.
  EXPECT_EQ(textOf(store, 4), "first");
}

TEST(KxResourceStore, AnIndependentlyWrittenTextLoadsToItsResources) {
  ImageWriter w;
  writeDistinctPalette(w);
  // Two dialog records: a button description's head (kind 1, id 77) and a dialog's (12, 5).
  w.u32(2);
  ImageWriter button;
  button.u32(1);
  button.u32(77);
  button.u32(0);
  w.nested(button.bytes);
  ImageWriter dialog;
  dialog.u32(12);
  dialog.u32(5);
  dialog.u32(3);
  dialog.u32(0);
  w.nested(dialog.bytes);
  // A 300-character text checks that strings longer than a few bytes come back whole.
  const Bytes strings = storetest::table({storetest::stringRecord("IDS_SAMPLE_RATE", 7, "Sample rate"),
                                          storetest::stringRecord("IDS_2", 2, std::string(300, 'w'))});
  w.bytes.insert(w.bytes.end(), strings.begin(), strings.end());
  ImageWriter bitmap;
  // The bitmap record holds its name, id 72, width 3, height 2, then 3 * 2 * 4 = 24 pixel bytes.
  bitmap.text("IDB_HEADER");
  bitmap.u32(72);
  bitmap.u32(3);
  bitmap.u32(2);
  for (std::uint8_t i = 0; i < 24; ++i) {
    bitmap.byte(i);
  }
  const Bytes bitmaps = storetest::table({bitmap.bytes});
  w.bytes.insert(w.bytes.end(), bitmaps.begin(), bitmaps.end());
  // Enough repetition for the compressor's table to fill and start again.
  for (int i = 0; i < 4000; ++i) {
    w.byte(static_cast<std::uint8_t>(i * 7));
  }

  KxResourceStore store;
  ASSERT_TRUE(loadImage(store, w.bytes));
  // The text code pads its last group, which can leave a byte or two more after the image.
  ASSERT_GE(store.imageLength(), static_cast<std::int32_t>(w.bytes.size()));
  // The decoded image starts with exactly the bytes written.
  EXPECT_TRUE(std::equal(w.bytes.begin(), w.bytes.end(), store.image()));
  for (int i = 0; i < 15; ++i) {
    expectColour(store.colour(i), Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(100 + i),
                                      static_cast<std::uint8_t>(200 + i)});
  }
  ASSERT_EQ(store.dialogCount(), 2);
  EXPECT_EQ(store.dialogId(0), 77);
  EXPECT_EQ(store.dialogId(1), 5);
  // Dialog indexes outside 0 and 1 give 0.
  EXPECT_EQ(store.dialogId(2), 0);
  EXPECT_EQ(store.dialogId(-1), 0);
  EXPECT_EQ(textOf(store, 7), "Sample rate");
  EXPECT_EQ(textOf(store, 2), std::string(300, 'w'));
  // The next id follows the bitmap's 72 too, so strings and bitmaps share one id sequence: 72 + 1
  // = 73.
  EXPECT_EQ(store.nextId(), 73u);
  const KxBitmapResource* header = store.findBitmap(72);
  ASSERT_NE(header, nullptr);
  EXPECT_STREQ(header->name().text(), "IDB_HEADER");
  ASSERT_EQ(header->width(), 3);
  ASSERT_EQ(header->height(), 2);
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(header->pixels()[i], i);
  }
}

TEST(KxResourceStore, TextWrittenInSourceLinesLoadsAsAWhole) {
  // The generated source appends 78 characters at a time; the buffer grows past them.
  const std::string text =
      storetest::storeText(imageWithStrings({storetest::stringRecord("IDS_A", 3, "abc")}));
  KxByteBuffer lines;
  // Written in pieces of 78, as the generated source does.
  for (std::size_t at = 0; at < text.size(); at += 78) {
    const std::string line = text.substr(at, 78);
    lines.write(line.data(), static_cast<std::int32_t>(line.size()));
  }
  // The buffer's capacity is larger than the data, so load has to stop at the length and not at
  // the capacity.
  ASSERT_GT(lines.capacity(), lines.length());
  KxResourceStore store;
  ASSERT_TRUE(store.load(lines));
  EXPECT_EQ(textOf(store, 3), "abc");
  const Bytes image = imageWithStrings({storetest::stringRecord("IDS_A", 3, "abc")});
  ASSERT_GE(store.imageLength(), static_cast<std::int32_t>(image.size()));
  EXPECT_TRUE(std::equal(image.begin(), image.end(), store.image()));
}

TEST(KxResourceStore, AnImageThatEndsEarlyKeepsTheDefaultsItDoesNotReach) {
  ImageWriter w;
  w.colour(1, 2, 3);
  w.colour(4, 5, 6);
  // A lone byte cannot make a third entry, so entry 2 keeps its default.
  w.byte(7); // a third entry cut short
  KxResourceStore store;
  ASSERT_TRUE(loadImage(store, w.bytes));
  expectColour(store.colour(0), Rgb{1, 2, 3});
  expectColour(store.colour(1), Rgb{4, 5, 6});
  // Entries 2 to 14 were never reached and stay at the defaults.
  expectDefaultPalette(store, 2);
  EXPECT_EQ(store.dialogCount(), 0);
  EXPECT_EQ(store.strings().count(), 0);
}

TEST(KxResourceStore, DamagedTextsGiveWhatCouldBeRead) {
  const std::string good =
      storetest::storeText(imageWithStrings({storetest::stringRecord("IDS_A", 3, "abc")}));
  // The cases are characters outside the code, half a text, 5 characters, a long run of one valid
  // character, and a good text with extra characters after it.
  const std::string cases[] = {
      "!!!!\"\"\"\"", // nothing of the alphabet
      good.substr(0, good.size() / 2),
      good.substr(0, 5),
      std::string(4000, '#'),
      good + "zzzz",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    KxResourceStore store;
    // load answers true for each of them; the store keeps only what it could decode.
    EXPECT_TRUE(loadText(store, text));
    // Whatever was read, lookups answer consistently.
    for (std::uint32_t id = 0; id < 8; ++id) {
      KxString found("stale");
      if (!store.findString(id, found)) {
        EXPECT_TRUE(found.isEmpty());
      }
    }
    // The next id never drops below 1, even when nothing was read.
    EXPECT_GE(store.nextId(), 1u);
  }
}

TEST(KxResourceStore, DialogRecordsNeedAKindAndAnIdAndAreSkippedWholeBySize) {
  ImageWriter w;
  writeDistinctPalette(w);
  w.u32(7);
  // Writes a record's size, then its words cut or zero-padded to that size; for example, record(9,
  // {12, 14, 0}) keeps kind 12, id 14 and one byte of the third word.
  auto record = [&w](std::uint32_t size, std::vector<std::uint32_t> words) {
    ImageWriter r;
    for (std::uint32_t word : words) {
      r.u32(word);
    }
    r.bytes.resize(size);
    w.u32(size);
    w.bytes.insert(w.bytes.end(), r.bytes.begin(), r.bytes.end());
  };
  record(8, {1, 10});      // no more than a kind and an id: too short
  record(12, {0, 11, 0});  // kind 0
  record(12, {13, 12, 0}); // kind 13 (a slider) is no dialog record
  record(12, {16, 13, 0}); // the scroll bar's kind
  record(9, {12, 14, 0});  // shortest record that counts
  record(40, {8, 15, 0});  // a pop-up list's kind is recorded (it cannot be created)
  record(12, {3, 16, 0});
  const Bytes strings = storetest::table({storetest::stringRecord("IDS_AFTER", 2, "after")});
  w.bytes.insert(w.bytes.end(), strings.begin(), strings.end());
  const Bytes bitmaps = storetest::table({});
  w.bytes.insert(w.bytes.end(), bitmaps.begin(), bitmaps.end());

  KxResourceStore store;
  ASSERT_TRUE(loadImage(store, w.bytes));
  // Only kinds 12, 8 and 3 with a size above 8 are kept (ids 14, 15 and 16). The 8-byte record,
  // kind 0, kind 13 and kind 16 are dropped.
  ASSERT_EQ(store.dialogCount(), 3);
  EXPECT_EQ(store.dialogId(0), 14);
  EXPECT_EQ(store.dialogId(1), 15);
  EXPECT_EQ(store.dialogId(2), 16);
  // Every record was skipped by its size: the table after them reads.
  EXPECT_EQ(textOf(store, 2), "after");
}

TEST(KxResourceStore, CountsAndSizesBeyondTheImageStopAtItsEnd) {
  ImageWriter w;
  writeDistinctPalette(w);
  // The first record (size 12, kind 1, id 21) is complete. The second announces a huge size but
  // holds only kind 1 and id 22 before the image ends.
  w.u32(0xFFFFFFFFu); // a count far beyond the records
  w.u32(12);
  w.u32(1);
  w.u32(21);
  w.u32(0);
  w.u32(0x7FFFFFF0u); // a size far beyond the image
  w.u32(1);
  w.u32(22);
  KxResourceStore store;
  ASSERT_TRUE(loadImage(store, w.bytes));
  // Both ids are still recorded, and reading stops at the end of the image, so no string table is
  // found.
  ASSERT_EQ(store.dialogCount(), 2);
  EXPECT_EQ(store.dialogId(0), 21);
  EXPECT_EQ(store.dialogId(1), 22);
  EXPECT_EQ(store.strings().count(), 0);
}

TEST(KxResourceStore, ABitmapRecordWithoutThePixelsItAnnouncesHasNone) {
  struct Case {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::size_t pixelBytes;
    std::int32_t expectWidth;
    std::int32_t expectHeight;
  };
  // A 2 x 2 bitmap needs 16 bytes: with 15 it gets no pixels and a size of 0. A huge or negative
  // size, and a zero width, also give an empty bitmap.
  const Case cases[] = {
      {"Whole", 2, 2, 16, 2, 2},          {"Short", 2, 2, 15, 0, 0}, {"Huge", 30000, 30000, 16, 0, 0},
      {"BothNegative", -2, -3, 24, 0, 0}, {"Empty", 0, 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageWriter bitmap;
    bitmap.text("IDB_B");
    bitmap.u32(4);
    bitmap.u32(static_cast<std::uint32_t>(c.width));
    bitmap.u32(static_cast<std::uint32_t>(c.height));
    bitmap.bytes.resize(bitmap.bytes.size() + c.pixelBytes, 0x5A);
    ImageWriter w;
    writeDistinctPalette(w);
    w.u32(0);
    const Bytes strings = storetest::table({});
    w.bytes.insert(w.bytes.end(), strings.begin(), strings.end());
    const Bytes bitmaps = storetest::table({bitmap.bytes});
    w.bytes.insert(w.bytes.end(), bitmaps.begin(), bitmaps.end());
    KxResourceStore store;
    ASSERT_TRUE(loadImage(store, w.bytes));
    const KxBitmapResource* found = store.findBitmap(4);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->width(), c.expectWidth);
    EXPECT_EQ(found->height(), c.expectHeight);
    // A bitmap has pixels exactly when it kept a positive width.
    EXPECT_EQ(found->pixels() != nullptr, c.expectWidth > 0);
    if (found->pixels() != nullptr) {
      // Byte 15 is the last of the 16 written with 0x5A.
      EXPECT_EQ(found->pixels()[15], 0x5A);
    }
  }
}
