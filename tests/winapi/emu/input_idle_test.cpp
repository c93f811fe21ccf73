/*
 * Tests waitForInputIdle against a window that runs a polling modal loop on its own thread. The
 * test thread clicks, waits for the window's thread to go idle, then reads the counters the window
 * procedure keeps. countingProc shares the atomic click and paint counters and the blockHandler
 * promise pointer with the test. WM_USER holds the handler until the test fulfils that promise, so
 * the pointer must be set before WM_USER is posted. ModalThread's constructor returns only once
 * the window exists. Its destructor posts WM_CLOSE, whose quit message ends the loop before the
 * join.
 */
#include <winapi/include/emu/input_control.h>

#include "../user32_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using user32test::ScopedClass;

namespace {

// Only the first test resets these; the second does not read them.
std::atomic<int> clicks{0};
std::atomic<int> paints{0};
std::promise<void>* blockHandler = nullptr;

// Counts presses, repaints after each, and can be held inside a handler.
LRESULT CALLBACK countingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_LBUTTONDOWN:
    ++clicks;
    // Each click invalidates the whole client area, so one more paint follows every press.
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    ++paints;
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_USER:
    // A promise hands out its future once only, so each WM_USER needs a fresh promise behind
    // blockHandler.
    blockHandler->get_future().wait();
    return 0;
  case WM_CLOSE:
    // The quit message makes GetMessageA return 0, which ends the thread's loop.
    PostQuitMessage(-1);
    return 0;
  default:
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// A thread running a modal loop the way the toolkit's dialog does: it sleeps while nothing
// is waiting and then takes what is there.
class ModalThread {
public:
  explicit ModalThread(const ScopedClass& windowClass) {
    std::promise<void> ready;
    // The lambda captures ready and windowClass by reference. It uses them only up to set_value,
    // which comes before the constructor's wait returns and they go out of scope.
    thread_ = std::thread([&] {
      threadId_ = GetCurrentThreadId();
      hwnd_ = CreateWindowExA(0, windowClass.name(), "modal", WS_POPUP | WS_VISIBLE, 200, 200, 240, 160,
                              nullptr, nullptr, nullptr, nullptr);
      ready.set_value();
      MSG msg;
      while (true) {
        // The thread sits in Sleep while its queue is empty, which is the state waitForInputIdle
        // has to recognise as idle.
        while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
          Sleep(20);
        }
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
          break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      DestroyWindow(hwnd_);
    });
    ready.get_future().wait();
  }
  ~ModalThread() {
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  DWORD threadId() const { return threadId_; }

private:
  std::thread thread_;
  HWND hwnd_ = nullptr;
  DWORD threadId_ = 0;
};

} // namespace

TEST(EmuInputIdle, StepsAModalLoopOnAnotherThreadClickByClick) {
  ScopedClass windowClass(countingProc);
  clicks = 0;
  paints = 0;
  ModalThread modal(windowClass);
  ASSERT_TRUE(kxemu::waitForInputIdle(modal.threadId(), 10000));
  EXPECT_EQ(paints, 1) << "the first paint is done before the thread counts as idle";
  for (int round = 1; round <= 3; ++round) {
    kxemu::click(modal.hwnd(), POINT{10, 10});
    ASSERT_TRUE(kxemu::waitForInputIdle(modal.threadId(), 10000));
    EXPECT_EQ(clicks, round);
    // The first paint comes before any click, so after round n there are n + 1 paints.
    EXPECT_EQ(paints, round + 1);
  }
}

TEST(EmuInputIdle, ABusyThreadIsNotIdleAndAnUnknownThreadNeverIs) {
  ScopedClass windowClass(countingProc);
  ModalThread modal(windowClass);
  ASSERT_TRUE(kxemu::waitForInputIdle(modal.threadId(), 10000));
  std::promise<void> release;
  blockHandler = &release;
  PostMessageA(modal.hwnd(), WM_USER, 0, 0);
  // The handler is held, so the thread cannot be idle within 50 ms.
  EXPECT_FALSE(kxemu::waitForInputIdle(modal.threadId(), 50));
  release.set_value();
  EXPECT_TRUE(kxemu::waitForInputIdle(modal.threadId(), 10000));
  // No thread has this id, so the wait fails.
  EXPECT_FALSE(kxemu::waitForInputIdle(0x7FFFFFF0u, 10));
}
