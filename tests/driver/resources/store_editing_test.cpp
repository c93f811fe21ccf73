// The store's editing operations: ids handed out and taken, names, order, removal while
// another list holds a resource, and the palette.
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/resource_store.h>
#include <driver/resources/string_resource.h>

#include "store_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the ids of a store table in table order, casting each entry to KxResource. This lets a
// test compare a whole table's order against one vector.
std::vector<std::uint32_t> idsOf(const KxSortedList& table) {
  std::vector<std::uint32_t> ids;
  for (std::int32_t i = 0; i < table.count(); ++i) {
    ids.push_back(static_cast<const KxResource*>(table.at(i))->id());
  }
  return ids;
}

TEST(KxResourceStoreEditing, NewResourcesTakeTheNextIdAndANormalisedName) {
  KxResourceStore store;
  // Without a given id, the store hands out nextId, which starts at 1 in a new store. The name
  // follows the same rules as the resource constructors.
  KxStringResource* rate = store.addString(" sample rate");
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->id(), 1u);
  EXPECT_STREQ(rate->name().text(), "IDS_SAMPLE_RATE");
  EXPECT_TRUE(rate->text().isEmpty());
  // Strings and bitmaps draw from one counter: the bitmap gets 2 after the string took 1. Its
  // empty name falls back to IDB_2.
  KxBitmapResource* picture = store.addBitmap("");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->id(), 2u);
  EXPECT_STREQ(picture->name().text(), "IDB_2");
  EXPECT_EQ(picture->width(), 0);
  EXPECT_EQ(picture->pixels(), nullptr);
  EXPECT_EQ(store.nextId(), 3u);
  rate->setText("Sample rate");
  KxString text;
  // The pointer addString returned is the stored entry itself: text set through it is what
  // findString reads back by id.
  EXPECT_TRUE(store.findString(1, text));
  EXPECT_STREQ(text.text(), "Sample rate");
  EXPECT_EQ(store.findBitmap(2), picture);
}

TEST(KxResourceStoreEditing, GivenIdsAreInsertedInOrderAndMoveNextIdOnlyUpwards) {
  KxResourceStore store;
  ASSERT_NE(store.addString("ten", 10), nullptr);
  ASSERT_NE(store.addString("three", 3), nullptr);
  // Giving 10 and then 3 leaves nextId at 11. A given id raises nextId to one past it only when it
  // is not below nextId, so 3 does not lower it.
  EXPECT_EQ(store.nextId(), 11u);
  ASSERT_NE(store.addString("next"), nullptr);
  // The table keeps ascending id order whatever order the ids arrived in.
  EXPECT_EQ(idsOf(store.strings()), (std::vector<std::uint32_t>{3, 10, 11}));
  EXPECT_EQ(store.nextId(), 12u);
  // A bitmap may share an id with a string: the tables are looked up apart.
  EXPECT_NE(store.addBitmap("three", 3), nullptr);
  // Bitmap id 3 lies below nextId, so the counter stays at 12.
  EXPECT_EQ(store.nextId(), 12u);
}

TEST(KxResourceStoreEditing, TakenOrZeroIdsAreRefused) {
  KxResourceStore store;
  ASSERT_NE(store.addString("one", 1), nullptr);
  // A taken id returns nullptr. Id 0 is refused as well, so no resource is ever named 0.
  EXPECT_EQ(store.addString("again", 1), nullptr);
  EXPECT_EQ(store.addString("none", 0), nullptr);
  ASSERT_NE(store.addBitmap("one", 1), nullptr);
  EXPECT_EQ(store.addBitmap("again", 1), nullptr);
  EXPECT_EQ(idsOf(store.strings()), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(idsOf(store.bitmaps()), (std::vector<std::uint32_t>{1}));
  // Refused calls leave nextId where the first add put it.
  EXPECT_EQ(store.nextId(), 2u);
}

TEST(KxResourceStoreEditing, OnceTheHighestIdIsHandedOutNoIdIsLeft) {
  KxResourceStore store;
  // After 0xFFFFFFFF is handed out, nextId wraps to 0, which then means no id is left. Adds
  // without an id fail for both kinds, while a free lower id can still be given.
  ASSERT_NE(store.addString("last", 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(store.nextId(), 0u);
  EXPECT_EQ(store.addString("more"), nullptr);
  EXPECT_EQ(store.addBitmap("more"), nullptr);
  EXPECT_NE(store.addString("a gap", 5), nullptr);
  EXPECT_EQ(store.strings().count(), 2);
}

TEST(KxResourceStoreEditing, AddingAfterALoadContinuesAboveTheLoadedIds) {
  storetest::ImageWriter w;
  // The image starts with 15 three-byte palette colours and a zero word. The string table and the
  // bitmap table follow, each a nested buffer of nested records.
  for (int i = 0; i < 15; ++i) {
    w.colour(0, 0, 0);
  }
  w.u32(0);
  // The records arrive in id order 1, 5, 3; the loaded table holds them as 1, 3, 5.
  const storetest::Bytes strings =
      storetest::table({storetest::stringRecord("IDS_A", 1, "a"), storetest::stringRecord("IDS_E", 5, "e"),
                        storetest::stringRecord("IDS_C", 3, "c")});
  w.bytes.insert(w.bytes.end(), strings.begin(), strings.end());
  const storetest::Bytes bitmaps = storetest::table({});
  w.bytes.insert(w.bytes.end(), bitmaps.begin(), bitmaps.end());
  // The store loads text, so the image is compressed with the reference LZW and encoded into
  // characters first.
  const std::string text = storetest::storeText(w.bytes);
  KxByteBuffer buffer;
  buffer.write(text.data(), static_cast<std::int32_t>(text.size()));
  KxResourceStore store;
  ASSERT_TRUE(store.load(buffer));
  KxStringResource* added = store.addString("f");
  ASSERT_NE(added, nullptr);
  // After a load, nextId continues above the highest loaded id, 5, so the next string gets 6.
  EXPECT_EQ(added->id(), 6u);
  EXPECT_EQ(idsOf(store.strings()), (std::vector<std::uint32_t>{1, 3, 5, 6}));
}

TEST(KxResourceStoreEditing, ARemovedResourceLivesOnWhileACopyOfTheTableHoldsIt) {
  KxResourceStore store;
  KxStringResource* kept = store.addString("kept");
  KxStringResource* gone = store.addString("gone");
  kept->setText("still here");
  KxBitmapResource* picture = store.addBitmap("picture");
  {
    // The copy holds the same resources as the store's table. Removing one from the store drops it
    // from the store's table, but the copy keeps it alive and readable.
    KxSortedList copy = store.copyOfStrings();
    EXPECT_EQ(idsOf(copy), (std::vector<std::uint32_t>{1, 2}));
    store.removeString(kept);
    EXPECT_EQ(idsOf(store.strings()), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(idsOf(copy), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_STREQ(static_cast<const KxStringResource*>(copy.at(0))->text().text(), "still here");
    KxString text;
    // findString looks only at the store's table, so id 1 is gone from it even while the copy
    // still holds the resource.
    EXPECT_FALSE(store.findString(1, text));
  } // the copy, the last list holding it, deletes it

  store.removeString(gone);
  EXPECT_EQ(store.strings().count(), 0);
  KxSortedList bitmaps = store.copyOfBitmaps();
  EXPECT_EQ(bitmaps.at(0), picture);
  // Emptying the copy first leaves the store's table as the only list holding the bitmap when it
  // is removed.
  bitmaps.removeAll();
  store.removeBitmap(picture);
  // The bitmap was the third resource added, hence id 3.
  EXPECT_EQ(store.findBitmap(3), nullptr);
}

TEST(KxResourceStoreEditing, ThePaletteTakesColoursOnlyAtItsIndexes) {
  KxResourceStore store;
  // The palette accepts indexes 0 to 14 only. Indexes 15 and -1 return false and change nothing,
  // which is checked by colour 0 reading back as before.
  EXPECT_TRUE(store.setColour(14, KxColour(1, 2, 3)));
  EXPECT_EQ(store.colour(14), KxColour(1, 2, 3));
  const KxColour face = store.colour(0);
  EXPECT_FALSE(store.setColour(15, KxColour(9, 9, 9)));
  EXPECT_FALSE(store.setColour(-1, KxColour(9, 9, 9)));
  EXPECT_EQ(store.colour(0), face);
}

} // namespace
