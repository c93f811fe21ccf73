// The store compiled into the driver: every text the control panel's pages ask for, and
// the header bitmap at the size the dialog places it.
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/driver_store.h>
#include <driver/resources/resource_store.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DriverStore, HoldsEveryStringThePagesNameAndTheHeaderBitmap) {
  KxByteBuffer text = driverStoreText();
  KxResourceStore store;
  ASSERT_TRUE(store.load(text));
  std::vector<std::uint32_t> ids = {1, 3, 7};
  for (std::uint32_t id = 8; id <= 71; ++id) {
    const bool unused = id == 13 || id == 25 || id == 27 || (id >= 32 && id <= 47);
    if (!unused) {
      ids.push_back(id);
    }
  }
  for (const std::uint32_t id : ids) {
    SCOPED_TRACE(id);
    KxString value;
    EXPECT_TRUE(store.findString(id, value));
    EXPECT_FALSE(value.isEmpty());
  }
  EXPECT_EQ(store.strings().count(), static_cast<std::int32_t>(ids.size()));
  const KxBitmapResource* header = store.findBitmap(72);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->width(), 422);
  EXPECT_EQ(header->height(), 41);
  EXPECT_NE(header->pixels(), nullptr);
  EXPECT_EQ(store.dialogCount(), 0);
}

} // namespace
