/*
 * Tests that ThreadBoard slots are reused after quit and are kept after leave. They also check
 * that out-of-range slot numbers are ignored.
 */
#include "thread_board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> names(const soak::ThreadBoard& board) {
  std::vector<std::string> out;
  for (const soak::ThreadBoard::Entry& entry : board.entries()) {
    out.emplace_back(entry.name != nullptr ? entry.name : "");
  }
  return out;
}

// A run opens a new stepper thread for each stepped-time phase: slots must come back, or
// after a few phases the watchdog no longer sees the stepper at all.
TEST(ThreadBoard, SlotOfAThreadThatQuitIsTakenAgain) {
  soak::ThreadBoard board;
  std::vector<int> slots;
  for (std::size_t i = 0; i < soak::ThreadBoard::kSlots; ++i) {
    slots.push_back(board.join("soak-host"));
  }
  // With all eight slots taken, join reports -1 instead of sharing a slot.
  EXPECT_EQ(board.join("soak-stepper"), -1);

  board.doing(slots[3], "advancing simulated time");
  board.quit(slots[3]);
  EXPECT_EQ(names(board)[3], "");
  EXPECT_EQ(board.entries()[3].activity, nullptr);

  for (int phase = 0; phase < 20; ++phase) {
    const int stepper = board.join("soak-stepper");
    // Only slot 3 is free, so each of the twenty joins must land there. This shows that quitting
    // returns the slot every time.
    ASSERT_EQ(stepper, slots[3]) << "phase " << phase;
    board.doing(stepper, "advancing simulated time");
    EXPECT_STREQ(board.entries()[3].activity, "advancing simulated time");
    board.quit(stepper);
  }
}

TEST(ThreadBoard, LeavingKeepsTheSlotAndQuittingOutOfRangeDoesNothing) {
  soak::ThreadBoard board;
  const int host = board.join("soak-host");
  board.doing(host, "dispatching messages");
  board.leave(host);
  EXPECT_EQ(names(board)[0], "soak-host");
  // leave cleared only the activity; slot 0 stays taken, so the next join gets slot 1.
  EXPECT_EQ(board.join("soak-check"), 1);

  // -1 and kSlots fall outside the table; quit must return without touching any slot.
  board.quit(-1);
  board.quit(static_cast<int>(soak::ThreadBoard::kSlots));
  EXPECT_EQ(names(board)[0], "soak-host");
  EXPECT_EQ(names(board)[1], "soak-check");
}

} // namespace
