#pragma once

// What the toolkit tests share: a store with the texts they show, and a dialog that
// records the notifications reaching it.
#include <driver/resources/resource_store.h>
#include <driver/toolkit/modal_dialog.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace toolkittest {

class DialogSession;

struct Notification;
void PrintTo(const Notification& n, std::ostream* os);

// String resources of the test store.
enum TestText : std::int32_t { kTitle = 1, kOk = 2, kCancel = 3, kApply = 4, kOption = 5, kGroup = 6 };
// A 32 x 32 bitmap, top-left quarter red, the rest blue.
constexpr std::uint32_t kQuarterBitmap = 20;

std::unique_ptr<KxResourceStore> makeTestStore();

struct Notification {
  std::string
      what; // "slider", "list", "check", "radio", "entered", "leaving", "event1" to "event4", "posted"
  std::int32_t controlId = 0;
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::chrono::steady_clock::time_point when{}; // not compared

  bool operator==(const Notification& other) const {
    return what == other.what && controlId == other.controlId && a == other.a && b == other.b;
  }
};

// A dialog that records every notification it takes, safe to read from another thread.
class RecordingDialog : public KxModalDialog {
public:
  RecordingDialog(KxResourceStore* store, const KxRect& placement)
      : KxModalDialog(store, kNoOwner, kTitle, placement) {}

  void onSliderChanged(KxSlider* slider) override;
  void onListSelectionChanged(KxListBox* listBox) override;
  void onCheckBoxChanged(KxCheckBox* checkBox) override;
  void onRadioSelected(KxRadioButton* radioButton) override;
  void onTabEntered(KxTabPane* pane) override;
  void onTabLeaving(KxTabPane* pane) override;
  void onControlEvent(std::int32_t code, KxControl* control, std::int32_t a, std::int32_t b) override;
  void onPostedValue(std::intptr_t value) override;

  // Runs on the dialog's thread with each value posted to the dialog (WM_USER + 1).
  void setPostedAction(std::function<void(std::intptr_t)> action) { postedAction_ = std::move(action); }
  // Runs work on the dialog's thread, where the dialog's state that depends on the thread
  // (the active window, so the focus) is seen, and waits for it.
  void runOnDialogThread(DialogSession& session, const std::function<void()>& work);
  KxControl* focusSeen(DialogSession& session);
  bool activeSeen(DialogSession& session);
  // Records what a test's own control saw.
  void note(const std::string& what, const KxControl* control, std::int32_t a, std::int32_t b);

  std::vector<Notification> notifications() const;
  // Only those of one kind.
  std::vector<Notification> of(const std::string& what) const;
  // Their first values (a slider's value, a scroll position).
  std::vector<std::int32_t> valuesOf(const std::string& what) const;
  void clearNotifications();

private:
  mutable std::mutex mutex_;
  std::function<void(std::intptr_t)> postedAction_;
  std::function<void()> work_;
  std::vector<Notification> notifications_;
};

} // namespace toolkittest
