/*
 * Keeps the process-wide window table, the per-thread message queues and the Z order of top-level
 * windows, all reached through the WindowSystem singleton and touched only while its mutex is
 * held, as each member's Lock parameter requires. A thread's queue is made the first time it asks
 * for it, which also arms a thread_local QueueRetirement. When the thread exits, that object's
 * destructor erases the thread's windows and their children, answers messages still sent to the
 * thread and drops its queue. Erasing a window clears every reference the system keeps to it.
 */
#include <winapi/emu/user32/window_system.h>

#include <algorithm>

namespace kxemu::user32 {

// Ends the thread's part of the window system when the thread exits, as Windows does:
// its windows go without messages (their procedures may belong to objects already
// gone), its timers with its queue, and its unanswered senders are released.
struct QueueRetirement {
  DWORD threadId = 0;
  // threadId stays 0 until currentQueue creates the thread's queue, so a thread that never used
  // the window system retires nothing.
  ~QueueRetirement() {
    if (threadId != 0) {
      WindowSystem::get().retireThread(threadId);
    }
  }
};

namespace {
thread_local QueueRetirement retirement;
} // namespace

WindowSystem& WindowSystem::get() {
  // Never destroyed: threads may still retire their queues while the process exits.
  static auto* system = new WindowSystem;
  return *system;
}

ThreadQueue& WindowSystem::currentQueue(const Lock&) {
  const DWORD self = GetCurrentThreadId();
  // operator[] inserts an empty pointer for a new thread id, which the check below fills.
  auto& slot = queues_[self];
  if (!slot) {
    slot = std::make_shared<ThreadQueue>();
    slot->threadId = self;
    retirement.threadId = self;
  }
  return *slot;
}

std::shared_ptr<ThreadQueue> WindowSystem::queueOf(const Lock&, DWORD threadId) {
  const auto it = queues_.find(threadId);
  return it == queues_.end() ? nullptr : it->second;
}

Window* WindowSystem::find(const Lock&, HWND hwnd) {
  // Windows are keyed by their handle's numeric value. Because handles only grow, the ordered map
  // keeps them in creation order.
  const auto it = windows_.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == windows_.end() ? nullptr : &it->second;
}

Window* WindowSystem::findOrFail(const Lock& held, HWND hwnd) {
  Window* window = find(held, hwnd);
  if (window == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  return window;
}

Window& WindowSystem::add(const Lock&, Window window) {
  // Handles start at 0x10020 and step by 4 (0x10020, 0x10024, ...), so none ever equals the
  // desktop handle 0x10010.
  window.handle = reinterpret_cast<HWND>(nextHandle_);
  nextHandle_ += 4;
  ++window.windowClass->windows;
  const auto key = reinterpret_cast<std::uintptr_t>(window.handle);
  // New top-level windows start at the top of the Z order, as on Windows.
  if (window.parent == nullptr && !window.messageOnly) {
    zOrder_.insert(zOrder_.begin(), window.handle);
  }
  return windows_.emplace(key, std::move(window)).first->second;
}

void WindowSystem::raise(const Lock& held, HWND hwnd) {
  const auto it = std::find(zOrder_.begin(), zOrder_.end(), hwnd);
  if (it == zOrder_.end()) {
    return;
  }
  zOrder_.erase(it);
  zOrder_.insert(zOrder_.begin(), hwnd);
  // Raising bottom-up keeps the owned windows' own order.
  const std::vector<HWND> order = zOrder_;
  for (auto owned = order.rbegin(); owned != order.rend(); ++owned) {
    const Window* window = find(held, *owned);
    if (window != nullptr && window->owner == hwnd) {
      raise(held, *owned);
    }
  }
}

void WindowSystem::rejoinScreen(const Lock&, Window& window) {
  const bool onScreen = window.parent == nullptr && !window.messageOnly;
  const auto it = std::find(zOrder_.begin(), zOrder_.end(), window.handle);
  if (onScreen && it == zOrder_.end()) {
    zOrder_.insert(zOrder_.begin(), window.handle);
  } else if (!onScreen && it != zOrder_.end()) {
    zOrder_.erase(it);
  }
  if (onScreen) {
    fitSurface(window);
  } else {
    window.surface.reset();
  }
}

void WindowSystem::lower(const Lock& held, HWND hwnd) {
  const Window* window = find(held, hwnd);
  const auto it = std::find(zOrder_.begin(), zOrder_.end(), hwnd);
  // An owned window stays above its owner.
  if (window == nullptr || window->owner != nullptr || it == zOrder_.end()) {
    return;
  }
  zOrder_.erase(it);
  zOrder_.push_back(hwnd);
}

void WindowSystem::erase(const Lock& held, HWND hwnd) {
  const auto it = windows_.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == windows_.end()) {
    return;
  }
  --it->second.windowClass->windows;
  windows_.erase(it);
  // Windows it owned stay, now with no owner.
  for (auto& [key, other] : windows_) {
    if (other.owner == hwnd) {
      other.owner = nullptr;
    }
  }
  std::erase(zOrder_, hwnd);
  // Foreground, focus and capture are cleared directly, without sending any messages.
  for (HWND* state : {&foreground, &focus, &capture}) {
    if (*state == hwnd) {
      *state = nullptr;
    }
  }
  for (auto& [threadId, queue] : queues_) {
    std::erase_if(queue->posted, [hwnd](const MSG& msg) { return msg.hwnd == hwnd; });
    std::erase_if(queue->timers, [hwnd](const ThreadTimer& timer) { return timer.hwnd == hwnd; });
    // A sender still waiting on the erased window is woken with 0 as the result.
    std::erase_if(queue->incoming, [hwnd](const std::shared_ptr<SentMessage>& sent) {
      if (sent->hwnd != hwnd) {
        return false;
      }
      answer(*sent, 0);
      return true;
    });
  }
  forgetDeviceNotifications(held, hwnd);
}

std::vector<HWND> WindowSystem::all(const Lock&) const {
  std::vector<HWND> handles;
  for (const auto& [key, window] : windows_) {
    handles.push_back(window.handle);
  }
  return handles;
}

std::vector<HWND> WindowSystem::childrenOf(const Lock&, HWND parent) const {
  std::vector<HWND> handles;
  for (const auto& [key, window] : windows_) {
    if (window.parent == parent) {
      handles.push_back(window.handle);
    }
  }
  return handles;
}

bool WindowSystem::isDescendant(const Lock& held, HWND hwnd, HWND ancestor) {
  // Starts from the window's parent, so a window is not its own descendant. An unknown handle
  // gives false.
  for (const Window* window = find(held, hwnd); window != nullptr; window = find(held, window->parent)) {
    if (window->parent == ancestor) {
      return true;
    }
  }
  return false;
}

HWND WindowSystem::topLevelOf(const Lock& held, HWND hwnd) {
  const Window* window = find(held, hwnd);
  while (window != nullptr && window->parent != nullptr) {
    window = find(held, window->parent);
  }
  return window != nullptr ? window->handle : nullptr;
}

void WindowSystem::retireThread(DWORD threadId) {
  auto held = lock();
  std::vector<HWND> doomed;
  for (const auto& [key, window] : windows_) {
    if (window.threadId == threadId) {
      doomed.push_back(window.handle);
    }
  }
  // Children of the thread's windows go with them, whichever thread made them.
  for (std::size_t i = 0; i < doomed.size(); ++i) {
    for (HWND child : childrenOf(held, doomed[i])) {
      if (std::find(doomed.begin(), doomed.end(), child) == doomed.end()) {
        doomed.push_back(child);
      }
    }
  }
  for (HWND hwnd : doomed) {
    erase(held, hwnd);
  }
  const auto it = queues_.find(threadId);
  if (it != queues_.end()) {
    // Messages sent to the exiting thread are answered with 0 so their senders stop waiting.
    for (const auto& sent : it->second->incoming) {
      answer(*sent, 0);
    }
    // Nothing is left for the thread to do: whoever waits for it to be idle goes on.
    it->second->idle = true;
    it->second->idleChanged.notify_all();
    queues_.erase(it);
  }
}

void notifyArrival(ThreadQueue& queue) {
  queue.arrived = true;
  queue.idle = false;
  queue.wake.notify_all();
}

bool isVisible(WindowSystem& system, const Lock& held, const Window& window) {
  // Stops at the first window without WS_VISIBLE, so a visible child of a hidden parent counts as
  // hidden. The walk ends at the top-level window, since no window has a null handle.
  for (const Window* w = &window; w != nullptr; w = system.find(held, w->parent)) {
    if ((w->style & WS_VISIBLE) == 0) {
      return false;
    }
  }
  return true;
}

bool isEnabled(WindowSystem& system, const Lock& held, const Window& window) {
  for (const Window* w = &window; w != nullptr; w = system.find(held, w->parent)) {
    if ((w->style & WS_DISABLED) != 0) {
      return false;
    }
  }
  return true;
}

HWND ifCallingThreads(WindowSystem& system, const Lock& held, HWND hwnd) {
  const Window* window = system.find(held, hwnd);
  return window != nullptr && window->threadId == GetCurrentThreadId() ? hwnd : nullptr;
}

bool MessageFilter::accepts(WindowSystem& system, const Lock& held, HWND target, UINT message) const {
  // Both bounds zero accept every message. For example, first 0x100 with last 0 accepts 0x100 and
  // everything above it.
  const bool anyMessage = first == 0 && last == 0;
  // A zero upper bound leaves the range open upwards.
  const UINT upper = last == 0 ? ~0u : last;
  if (!anyMessage && (message < first || message > upper)) {
    return false;
  }
  // A null filter window accepts messages for any window or none. The thread-only filter accepts
  // only messages with no window, and any other filter accepts its window and that window's
  // descendants.
  if (hwnd == nullptr) {
    return true;
  }
  if (hwnd == threadMessagesOnly()) {
    return target == nullptr;
  }
  return target == hwnd || system.isDescendant(held, target, hwnd);
}

int copyTruncated(const std::string& text, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    return 0;
  }
  // Leaves room for the terminator. With size 5, "hello world" copies "hell" plus '\0' and returns
  // 4; a null buffer or a size of 0 writes nothing and returns 0.
  const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(size - 1));
  text.copy(buffer, copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

HWND threadMessagesOnly() { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)); }

HWND desktopHandle() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10010)); }

DWORD tickCount() {
  // The steady clock's milliseconds truncated to 32 bits, so the value wraps about every 49.7
  // days.
  const auto elapsed = Clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace kxemu::user32
