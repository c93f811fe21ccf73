/*
 * Keeps a lock-guarded, append-only list of event windows, each opened and closed at a value of
 * the shared switch counter, along with per-kind counts and the longest recovery per kind. The
 * host thread calls open, close, note, noteSince and count as it disturbs the driver. The loopback
 * check thread calls judge and then account for each captured buffer, in switch order. judge finds
 * the window that excuses a switch, and account grows the after-close tallies that decide when a
 * window is spent and how long its recovery was. firstLive_ moves only past spent windows at the
 * front, so both scans start after them.
 */
#include "event_book.h"

#include "trace.h"

namespace soak {

// Gives the text used in traces and reports for each kind; Count falls through to "?".
const char* eventName(Event kind) {
  switch (kind) {
  case Event::Start:
    return "stream starts";
  case Event::UnplugStreaming:
    return "streaming device unplugged and back";
  case Event::UnplugOther:
    return "other device unplugged and back";
  case Event::PlugNew:
    return "new device plugged";
  case Event::FormatChange:
    return "format changed by the device";
  case Event::Stall:
    return "device events stalled";
  case Event::LostTime:
    return "lost milliseconds reported";
  case Event::Drop:
    return "output drops requested";
  case Event::RequestFailure:
    return "kernel requests failed";
  case Event::ShortReply:
    return "kernel replies shortened";
  case Event::HostReset:
    return "reset requests answered";
  case Event::StopStart:
    return "stop/start loops";
  case Event::DisposeCreate:
    return "disposeBuffers/createBuffers loops";
  case Event::Recreate:
    return "driver released and created, streaming";
  case Event::CreateRelease:
    return "driver created and released, idle";
  case Event::OutputReadyLate:
    return "outputReady late";
  case Event::OutputReadyNever:
    return "outputReady not called";
  case Event::SlowSwitch:
    return "bufferSwitch taking two periods";
  case Event::SteppedPhase:
    return "stepped-time phases";
  case Event::Oversleep:
    return "kernel oversleeping (stepped)";
  case Event::DeviceRanShort:
    return "device ran short (machine too slow)";
  case Event::Count:
    break;
  }
  return "?";
}

// The returned index is the window's position in windows_, which only grows, so it stays valid for
// close and for the blamed index judge hands out.
int EventBook::open(Event kind) {
  std::lock_guard lock(mutex_);
  Window window;
  window.kind = kind;
  // Read under the lock: the loopback check judges a switch only after every window opened
  // before that switch happened is in the book.
  window.open = switches_.load();
  windows_.push_back(window);
  ++counts_[static_cast<std::size_t>(kind)];
  trace("open  #%zu %s at switch %lld", windows_.size() - 1, eventName(kind),
        static_cast<long long>(window.open));
  return static_cast<int>(windows_.size() - 1);
}

// Adds no window, so a kind entered only this way never excuses audio.
void EventBook::count(Event kind) {
  std::lock_guard lock(mutex_);
  ++counts_[static_cast<std::size_t>(kind)];
}

// fromSwitch may lie before windows pushed earlier, so windows_ is not ordered by open; judge
// therefore compares open values rather than positions.
void EventBook::noteSince(Event kind, std::int64_t fromSwitch) {
  std::lock_guard lock(mutex_);
  Window window;
  window.kind = kind;
  window.open = fromSwitch;
  window.close = switches_.load();
  windows_.push_back(window);
  ++counts_[static_cast<std::size_t>(kind)];
  trace("note  #%zu %s, switches %lld to %lld", windows_.size() - 1, eventName(kind),
        static_cast<long long>(window.open), static_cast<long long>(window.close));
}

// window must be an index that open returned; close takes the switch counter at this moment.
void EventBook::close(int window) {
  std::lock_guard lock(mutex_);
  windows_[static_cast<std::size_t>(window)].close = switches_.load();
  trace("close #%d %s at switch %lld", window, eventName(windows_[static_cast<std::size_t>(window)].kind),
        static_cast<long long>(windows_[static_cast<std::size_t>(window)].close));
}

// A window is spent once it is closed and either kRecoveryFrames frames came after the close or
// kSettledFrames exact frames came in a row. For example, after a close with 256-frame buffers all
// exact, the 64th buffer brings settledFrames to 16384 and the window is spent.
bool EventBook::spent(const Window& w) {
  return w.close >= 0 && (w.framesAfter >= kRecoveryFrames || w.settledFrames >= kSettledFrames);
}

// A window covers every switch from its open onward while still open, up to its close, and after
// the close until it is spent. Switches before open are never covered.
bool EventBook::covers(const Window& w, std::int64_t switchIndex) const {
  if (switchIndex < w.open) {
    return false;
  }
  return w.close < 0 || switchIndex <= w.close || !spent(w);
}

EventBook::Verdict EventBook::judge(std::int64_t switchIndex) {
  std::lock_guard lock(mutex_);
  // Only the leading run of spent windows is skipped. A spent window behind a live one stays in
  // the loop, but since judge runs in switch order and a window only becomes spent from buffers
  // after its close, covers() rejects it.
  while (firstLive_ < windows_.size() && spent(windows_[firstLive_])) {
    ++firstLive_;
  }
  Verdict verdict;
  for (std::size_t i = firstLive_; i < windows_.size(); ++i) {
    const Window& w = windows_[i];
    // Among covering windows the one opened latest is blamed, and with equal open the later index
    // wins because of >=. With windows opened at 10 and 40 both covering switch 50, the one opened
    // at 40 is blamed.
    if (covers(w, switchIndex) &&
        (verdict.blamed < 0 || w.open >= windows_[static_cast<std::size_t>(verdict.blamed)].open)) {
      verdict.excused = true;
      verdict.blamed = static_cast<int>(i);
    }
  }
  return verdict;
}

// Each closed, unspent window whose close lies before this switch takes the buffer into its
// tallies; a wrong buffer resets its run of settled frames to 0.
void EventBook::account(std::int64_t switchIndex, std::int32_t frames, bool exact, int blamed) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = firstLive_; i < windows_.size(); ++i) {
    Window& w = windows_[i];
    if (w.close >= 0 && switchIndex > w.close && !spent(w)) {
      ++w.buffersAfter;
      w.framesAfter += frames;
      w.settledFrames = exact ? w.settledFrames + frames : 0;
    }
  }
  // Recovery changes only for wrong audio that a window was blamed for.
  if (exact || blamed < 0) {
    return;
  }
  Window& w = windows_[static_cast<std::size_t>(blamed)];
  // Recovery is the window's tally up to and including this wrong buffer, so the last wrong buffer
  // after the close sets it; longest_ keeps the largest by frames for each kind.
  if (w.close >= 0 && switchIndex > w.close) {
    w.recovery = {w.buffersAfter, w.framesAfter};
    Recovery& longest = longest_[static_cast<std::size_t>(w.kind)];
    if (w.recovery.frames > longest.frames) {
      longest = w.recovery;
    }
  }
}

std::array<std::int64_t, kEventKinds> EventBook::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

std::array<Recovery, kEventKinds> EventBook::longestRecoveries() const {
  std::lock_guard lock(mutex_);
  return longest_;
}

// Walks back from the last pushed window, so the answer is the last recorded one opened at or
// before the switch; a window still open shows -1 as its close.
std::string EventBook::describe(std::int64_t switchIndex) const {
  std::lock_guard lock(mutex_);
  for (auto w = windows_.rbegin(); w != windows_.rend(); ++w) {
    if (w->open <= switchIndex) {
      return std::string("latest event before it: ") + eventName(w->kind) + ", switches " +
             std::to_string(w->open) + " to " + std::to_string(w->close) + ", then " +
             std::to_string(w->framesAfter) + " frames (" + std::to_string(w->settledFrames) + " settled)";
    }
  }
  return "no event before it";
}

// Reports every window whose close is still -1, in the order they were recorded.
std::vector<Event> EventBook::openWindows() const {
  std::lock_guard lock(mutex_);
  std::vector<Event> open;
  for (const Window& w : windows_) {
    if (w.close < 0) {
      open.push_back(w.kind);
    }
  }
  return open;
}

} // namespace soak
