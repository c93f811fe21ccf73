/*
 * Supplies the toolkit tests with a resource store holding six strings and a 32 x 32 bitmap, built
 * as text and then loaded, and a dialog that records the callbacks it overrides. Each record is a
 * Notification stamped with the time and appended under a mutex, so a test thread can read records
 * while the dialog thread writes them. Posted values share one channel. The kRunWork marker runs
 * work that runOnDialogThread stored beforehand, while any other value is recorded as "posted" and
 * handed to the test's action. Work must therefore be stored before the marker is posted.
 */
#include "toolkit_fixture.h"

#include <driver/toolkit/check_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/tab_pane.h>
#include <tools/store-text/store_text_builder.h>

#include "dialog_session.h"

#include <limits>
#include <vector>

namespace toolkittest {

namespace {

// The posted value that runs the queued work instead of the test's own action.
constexpr std::intptr_t kRunWork = std::numeric_limits<std::intptr_t>::min();

} // namespace

// Google Test prints Notification values in failure messages through this function. The time is
// left out, as it is in comparisons.
void PrintTo(const Notification& n, std::ostream* os) {
  *os << n.what << "(" << n.controlId << ", " << n.a << ", " << n.b << ")";
}

std::unique_ptr<KxResourceStore> makeTestStore() {
  StoreTextBuilder builder;
  builder.addString(kTitle, "title", "Toolkit test");
  builder.addString(kOk, "ok", "OK");
  builder.addString(kCancel, "cancel", "Cancel");
  builder.addString(kApply, "apply", "Apply");
  builder.addString(kOption, "option", "Option");
  builder.addString(kGroup, "group", "Group");
  // Each pixel takes 4 bytes in blue, green, red order. The fourth byte stays 0, as set by the
  // vector.
  std::vector<std::uint8_t> pixels(32 * 32 * 4);
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < 32; ++column) {
      // Rows run bottom-up: the top half of the picture is rows 16 to 31.
      const bool topLeft = row >= 16 && column < 16;
      // Worked example: row 16, column 0 starts at byte (16 * 32 + 0) * 4 = 2048.
      std::uint8_t* p = &pixels[static_cast<std::size_t>((row * 32 + column) * 4)];
      p[0] = topLeft ? 0 : 255; // blue
      p[1] = 0;
      p[2] = topLeft ? 255 : 0; // red
    }
  }
  builder.addBitmap(kQuarterBitmap, "quarter", 32, 32, pixels.data());
  // The builder's text is loaded into a new store, so the tests read resources the same way the
  // store normally receives them.
  KxByteBuffer text = builder.text();
  auto store = std::make_unique<KxResourceStore>();
  store->load(text);
  return store;
}

// A null control is recorded with id 0. The time stamp lets tests measure delays, such as the
// scroll bar's repeat delay.
void RecordingDialog::note(const std::string& what, const KxControl* control, std::int32_t a,
                           std::int32_t b) {
  std::lock_guard<std::mutex> lock(mutex_);
  notifications_.push_back(
      Notification{what, control != nullptr ? control->id() : 0, a, b, std::chrono::steady_clock::now()});
}

void RecordingDialog::onSliderChanged(KxSlider* slider) { note("slider", slider, slider->value(), 0); }

void RecordingDialog::onListSelectionChanged(KxListBox* listBox) {
  note("list", listBox, listBox->selectedIndex(), 0);
}

void RecordingDialog::onCheckBoxChanged(KxCheckBox* checkBox) {
  note("check", checkBox, checkBox->isChecked() ? 1 : 0, 0);
}

void RecordingDialog::onRadioSelected(KxRadioButton* radioButton) { note("radio", radioButton, 0, 0); }

void RecordingDialog::onTabEntered(KxTabPane* pane) { note("entered", pane, 0, 0); }

void RecordingDialog::onTabLeaving(KxTabPane* pane) { note("leaving", pane, 0, 0); }

// The code becomes part of the kind: code 4 is recorded as "event4".
void RecordingDialog::onControlEvent(std::int32_t code, KxControl* control, std::int32_t a, std::int32_t b) {
  note("event" + std::to_string(code), control, a, b);
}

void RecordingDialog::runOnDialogThread(DialogSession& session, const std::function<void()>& work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    work_ = work;
  }
  // The work runs when the dialog thread handles the marker. idle then waits for that to happen.
  session.post(kRunWork);
  session.idle();
}

KxControl* RecordingDialog::focusSeen(DialogSession& session) {
  KxControl* seen = nullptr;
  // The lambda writes a local variable, so this depends on runOnDialogThread waiting until the
  // work has run.
  runOnDialogThread(session, [&] { seen = focusedControl(); });
  return seen;
}

bool RecordingDialog::activeSeen(DialogSession& session) {
  bool seen = false;
  runOnDialogThread(session, [&] { seen = isActive(); });
  return seen;
}

void RecordingDialog::onPostedValue(std::intptr_t value) {
  if (value == kRunWork) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The work is taken out under the lock but runs after the lock is released. Work that calls
      // note would otherwise try to lock the same mutex again.
      work.swap(work_);
    }
    if (work) {
      work();
    }
    return;
  }
  // The value is recorded before the action runs, so "posted" precedes any report the action
  // causes.
  note("posted", this, static_cast<std::int32_t>(value), 0);
  if (postedAction_) {
    postedAction_(value);
  }
}

std::vector<Notification> RecordingDialog::notifications() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notifications_;
}

std::vector<Notification> RecordingDialog::of(const std::string& what) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Notification> matching;
  for (const auto& n : notifications_) {
    if (n.what == what) {
      matching.push_back(n);
    }
  }
  return matching;
}

// No lock is taken here, because of() copies the matching records under the lock.
std::vector<std::int32_t> RecordingDialog::valuesOf(const std::string& what) const {
  std::vector<std::int32_t> values;
  for (const auto& n : of(what)) {
    values.push_back(n.a);
  }
  return values;
}

void RecordingDialog::clearNotifications() {
  std::lock_guard<std::mutex> lock(mutex_);
  notifications_.clear();
}

} // namespace toolkittest
