// Icons as the resource compiler's import lets them go: a handle that is no icon is refused.
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(User32Icons, DestroyingSomethingThatIsNoIconFails) {
  EXPECT_FALSE(DestroyIcon(nullptr));
  EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(static_cast<ULONG_PTR>(0x7FFF0000))));
}

} // namespace
