#pragma once

// The soak's record of what it did to the driver: every event opens a window at the switch
// it began at and closes it at the switch it ended at. Captured audio of a switch inside a
// window, or within the recovery allowance after one, is excused; the allowance is what the
// rings and the device's start-up latency can hold, so audio that is still wrong after it
// is lost audio; so is audio that goes wrong again after the stream had settled. How long each window's audio
// stayed wrong after it closed is its recovery.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace soak {

enum class Event : int {
  Start,
  UnplugStreaming,
  UnplugOther,
  PlugNew,
  FormatChange,
  Stall,
  LostTime,
  Drop,
  RequestFailure,
  ShortReply,
  HostReset,
  StopStart,
  DisposeCreate,
  Recreate,
  CreateRelease,
  OutputReadyLate,
  OutputReadyNever,
  SlowSwitch,
  SteppedPhase,
  Oversleep,
  DeviceRanShort,
  Count
};
inline constexpr std::size_t kEventKinds = static_cast<std::size_t>(Event::Count);
const char* eventName(Event kind);

// Frames of captured audio after a window closes that may still be wrong: what both rings
// hold at most with two 16-bit channels (25200 frames each; a capture ring that overflowed
// while the host stalled, a playback ring filled over its reader during a stall), plus the
// longest start-up allowance (6024 frames) and a few buffers.
inline constexpr std::int64_t kRecoveryFrames = 65536;
// A window stops excusing audio once this many frames in a row came back exact after it
// closed: more than the rings hold in steady streaming, so an effect still on its way
// through them cannot come after it.
inline constexpr std::int64_t kSettledFrames = 16384;

struct Recovery {
  std::int64_t buffers = 0;
  std::int64_t frames = 0;
};

class EventBook {
public:
  explicit EventBook(const std::atomic<std::int64_t>& switches) : switches_(switches) {}

  // Opens a window at the current switch; the answer closes it.
  int open(Event kind);
  void close(int window);
  // An event over at once: its window opens and closes at the current switch.
  void note(Event kind) { close(open(kind)); }
  // An event that spoils no audio by itself; it is only counted.
  void count(Event kind);
  // An event found out late: it may have begun as early as `fromSwitch`.
  void noteSince(Event kind, std::int64_t fromSwitch);

  // For the loopback check, in switch order: whether the audio of `switchIndex` is excused,
  // and, for audio that was wrong, which window it counts against.
  struct Verdict {
    bool excused = false;
    int blamed = -1;
  };
  Verdict judge(std::int64_t switchIndex);
  // Counts a buffer of `frames` frames at `switchIndex` (after judge): wrong ones lengthen
  // the recovery of the window they count against.
  void account(std::int64_t switchIndex, std::int32_t frames, bool exact, int blamed);

  std::array<std::int64_t, kEventKinds> counts() const;
  std::array<Recovery, kEventKinds> longestRecoveries() const;
  // The latest window that opened before `switchIndex`, for a report.
  std::string describe(std::int64_t switchIndex) const;
  // Windows still open.
  std::vector<Event> openWindows() const;

private:
  struct Window {
    Event kind = Event::Start;
    std::int64_t open = 0;
    std::int64_t close = -1; // still open
    std::int64_t framesAfter = 0;
    std::int64_t buffersAfter = 0;
    std::int64_t settledFrames = 0; // exact frames in a row after the close
    Recovery recovery;
  };
  bool covers(const Window& w, std::int64_t switchIndex) const;

  const std::atomic<std::int64_t>& switches_;
  mutable std::mutex mutex_;
  std::vector<Window> windows_;
  static bool spent(const Window& w);

  std::size_t firstLive_ = 0; // windows before this one can no longer excuse anything
  std::array<std::int64_t, kEventKinds> counts_{};
  std::array<Recovery, kEventKinds> longest_{};
};

} // namespace soak
