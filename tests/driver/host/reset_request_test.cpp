// Which hosts are asked to reset the driver and when the user is told to restart instead.
// The emulation records message boxes; on Windows they would wait for a click.
#include <winapi/include/emu/user32_control.h>

#include "make_driver.h"

#include <gtest/gtest.h>

#include <tests/support/fresh_system.h>
#include <vector>

namespace {

using kxtest::makeDriver;

// Callbacks are plain function pointers with no context, so the answer they give and the selectors
// they receive live at file scope.
std::int32_t resetAnswer = 0;
std::vector<std::int32_t> selectorsAsked;

void noSwitch(std::int32_t, ASIOBool) {}
// Serves as the host's message callback: it records each selector and answers every one with
// resetAnswer.
std::int32_t answeringHost(std::int32_t selector, std::int32_t, void*, double*) {
  selectorsAsked.push_back(selector);
  return resetAnswer;
}

class ResetRequest : public kxtest::FreshSystem {
protected:
  // Clears recorded message boxes and selectors so each test starts with none.
  void SetUp() override {
    FreshSystem::SetUp();
    kxemu::resetMessageBoxes();
    selectorsAsked.clear();
  }
};

TEST_F(ResetRequest, HostAnswers) {
  struct Case {
    bool withMessageCallback;
    std::int32_t answer;
    bool userTold;
  };
  // A host answering 1 handles the reset itself; one answering 0, or one with no message callback,
  // leaves the user to be told to restart.
  const Case cases[] = {{true, 1, false}, {true, 0, true}, {false, 0, true}};
  for (const auto& c : cases) {
    // Records are cleared for each case because all the cases share one test.
    kxemu::resetMessageBoxes();
    selectorsAsked.clear();
    resetAnswer = c.answer;
    // ASIOCallbacks in SDK order: buffer switch, sample-rate change, message, time-info switch.
    ASIOCallbacks callbacks{&noSwitch, nullptr, c.withMessageCallback ? &answeringHost : nullptr, nullptr};
    const auto driver = makeDriver();
    driver->init(nullptr);
    // One output channel with 256-sample buffers, so requestReset has a host to ask.
    ASIOBufferInfo info{ASIOFalse, 0, {}};
    ASSERT_EQ(driver->createBuffers(&info, 1, 256, &callbacks), ASE_OK);
    driver->requestReset();
    EXPECT_EQ(selectorsAsked, c.withMessageCallback ? std::vector<std::int32_t>{kAsioResetRequest}
                                                    : std::vector<std::int32_t>{});
    const auto boxes = kxemu::messageBoxRecords();
    ASSERT_EQ(boxes.size(), c.userTold ? 1u : 0u) << c.answer;
    if (c.userTold) {
      EXPECT_EQ(boxes[0].text, "You must restart the application to activate the changes.");
      EXPECT_EQ(boxes[0].caption, "ASIO Driver");
      EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
      EXPECT_EQ(boxes[0].owner, nullptr);
    }
  }
}

TEST_F(ResetRequest, WithoutBuffersTheUserIsToldAndTheHostAskedWithItsNextBuffers) {
  resetAnswer = 1;
  ASIOCallbacks callbacks{&noSwitch, nullptr, &answeringHost, nullptr};
  const auto driver = makeDriver();
  driver->init(nullptr);
  ASIOBufferInfo info{ASIOFalse, 0, {}};
  ASSERT_EQ(driver->createBuffers(&info, 1, 256, &callbacks), ASE_OK);
  // With the buffers gone there is no host to ask, so the request waits for the next createBuffers
  // and is passed on only once.
  driver->disposeBuffers();
  driver->requestReset();
  EXPECT_EQ(kxemu::messageBoxRecords().size(), 1u);
  EXPECT_TRUE(selectorsAsked.empty());
  ASSERT_EQ(driver->createBuffers(&info, 1, 256, &callbacks), ASE_OK);
  EXPECT_EQ(selectorsAsked, std::vector<std::int32_t>{kAsioResetRequest});
  ASSERT_EQ(driver->createBuffers(&info, 1, 256, &callbacks), ASE_OK);
  EXPECT_EQ(selectorsAsked.size(), 1u) << "asked once";
  EXPECT_EQ(kxemu::messageBoxRecords().size(), 1u) << "the user was told once";
}

} // namespace
