#pragma once

// The emulated window system's shared state: classes, windows and one message queue per
// thread, all guarded by one mutex. Window procedures are never called with it held.
#include <winapi/emu/internal/surface.h>
#include <winapi/include/winapi.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace kxemu::user32 {

using Clock = std::chrono::steady_clock;
using Lock = std::unique_lock<std::mutex>;

struct WindowClass {
  ATOM atom = 0;
  std::string name;
  HINSTANCE instance = nullptr;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int windowExtra = 0;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  int windows = 0;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> windowClass;
  DWORD threadId = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr; // set for child windows only
  HWND owner = nullptr;  // top-level windows only
  bool messageOnly = false;
  bool destroying = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  std::vector<BYTE> extra;
  std::string text;
  RECT rect{}; // in the parent's client coordinates for children, screen coordinates otherwise
  // Frame and client pixels of a top-level window (none for children and message-only
  // windows), as large as its window rectangle.
  std::shared_ptr<Surface> surface;
  // The part of the client area waiting to be painted: disjoint rectangles in client
  // coordinates; and whether painting it starts with erasing the background.
  std::vector<RECT> update;
  bool eraseUpdate = false;
};

struct ThreadQueue;

// A message sent to a window of another thread, answered by that thread.
struct SentMessage {
  SentMessage(HWND to, UINT what, WPARAM w, LPARAM l) : hwnd(to), message(what), wParam(w), lParam(l) {}

  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::vector<BYTE> record; // the sender's data when it may not outlive the call
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadQueue> replyTo; // null when nobody waits for the answer
};

struct ThreadTimer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  TIMERPROC proc = nullptr;
  Clock::time_point due;
};

struct ThreadQueue {
  DWORD threadId = 0;
  std::deque<MSG> posted;
  // Hardware input in arrival order; a mouse message's window is found when it is
  // retrieved (the capture may have changed since), its point is in screen coordinates.
  std::deque<MSG> input;
  // The key state as of the input messages the thread has retrieved (GetKeyState).
  std::array<BYTE, 256> keyState{};
  std::deque<std::shared_ptr<SentMessage>> incoming;
  std::vector<ThreadTimer> timers;
  bool quitPending = false;
  int quitCode = 0;
  // A message to retrieve (posted, or the quit request) arrived since the thread last
  // looked at its queue; sent messages are answered without being retrieved.
  bool arrived = false;
  // The thread is blocked waiting for messages and answers sent ones at once.
  bool waiting = false;
  // The thread last looked at its queue and found nothing to retrieve, and nothing has
  // arrived since (WaitForInputIdle's condition).
  bool idle = false;
  std::condition_variable wake;
  std::condition_variable idleChanged;
};

class WindowSystem;

// Retrieval filter of PeekMessageA and GetMessageA.
struct MessageFilter {
  HWND hwnd = nullptr;
  UINT first = 0;
  UINT last = 0;

  bool accepts(WindowSystem& system, const Lock& held, HWND target, UINT message) const;
};

class WindowSystem {
public:
  static WindowSystem& get();

  Lock lock() { return Lock(mutex_); }

  // The calling thread's queue, created on first use and retired when the thread ends.
  ThreadQueue& currentQueue(const Lock& held);
  std::shared_ptr<ThreadQueue> queueOf(const Lock& held, DWORD threadId);

  Window* find(const Lock& held, HWND hwnd);
  // find, setting ERROR_INVALID_WINDOW_HANDLE when the handle names no window.
  Window* findOrFail(const Lock& held, HWND hwnd);
  Window& add(const Lock& held, Window window);
  // Drops the window with everything the system holds for it: its class count, its queued
  // and timer messages, sent messages still unanswered (they answer 0), its device
  // notifications, the foreground and the ownership of the windows it owns.
  void erase(const Lock& held, HWND hwnd);
  // Windows in creation order.
  std::vector<HWND> all(const Lock& held) const;
  std::vector<HWND> childrenOf(const Lock& held, HWND parent) const;
  bool isDescendant(const Lock& held, HWND hwnd, HWND ancestor);
  // The top-level window a window belongs to (itself when it has no parent), or null.
  HWND topLevelOf(const Lock& held, HWND hwnd);

  // Top-level windows on the screen (message-only windows excluded), topmost first.
  const std::vector<HWND>& zOrder(const Lock&) const { return zOrder_; }
  // Moves the window to the top, its owned windows above it, keeping their own order.
  void raise(const Lock& held, HWND hwnd);
  void lower(const Lock& held, HWND hwnd);
  // After a change of parent: a top-level window is on the screen (in the Z order, with a
  // surface), any other is not.
  void rejoinScreen(const Lock& held, Window& window);

  std::vector<std::shared_ptr<WindowClass>> classes;
  // The foreground window is the active one: one input state for the whole system, so the
  // active, focus and capture windows are reported only to the thread that owns them.
  HWND foreground = nullptr;
  HWND focus = nullptr;
  HWND capture = nullptr;
  HCURSOR cursor = nullptr;
  POINT mouse{};
  std::array<BYTE, 256> asyncKeys{};
  // The last button press retrieved, for telling double clicks.
  struct Click {
    HWND hwnd = nullptr;
    UINT message = 0;
    DWORD time = 0;
    POINT point{};
  } lastClick;

private:
  friend struct QueueRetirement;
  void retireThread(DWORD threadId);

  std::mutex mutex_;
  std::map<std::uintptr_t, Window> windows_;
  std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues_;
  std::vector<HWND> zOrder_;
  std::uintptr_t nextHandle_ = 0x10020;
};

// The class a name or atom names for a module: the module's own class, else a global
// class (CS_GLOBALCLASS) of that name. Names compare without regard to case.
std::shared_ptr<WindowClass> findClass(WindowSystem& system, const Lock& held, LPCSTR nameOrAtom,
                                       HINSTANCE instance);
// Whether a class name or atom (the low word of a pointer whose high part is zero) names
// the class.
bool namesClass(const WindowClass& windowClass, LPCSTR nameOrAtom);

// Copies text into a caller's buffer of `size` characters, truncating and terminating it
// as Windows does; the result is the number of characters copied.
int copyTruncated(const std::string& text, LPSTR buffer, int size);

// The filter window that selects the messages posted to the thread itself.
HWND threadMessagesOnly();
// The handle GetDesktopWindow returns; it names no entry of the window table.
HWND desktopHandle();
// Milliseconds of the system clock as message times and timer arguments report them.
DWORD tickCount();

// Calls the window's procedure for a window of the calling thread, or sends the message
// to the owner thread and pumps until it answers. `lock` is released around every call.
LRESULT sendMessage(Lock& lock, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Leaves a sent message in the target thread's queue, answered when that thread next
// looks at its queue, with nobody waiting for the answer.
void sendWithoutWaiting(ThreadQueue& target, std::shared_ptr<SentMessage> sent);
// Completes a sent message and wakes its sender.
void answer(SentMessage& sent, LRESULT result);
// Answers the messages other threads have sent to the calling thread.
void deliverIncoming(Lock& lock, ThreadQueue& queue);
// Waits on the queue as a thread that answers sent messages, until `until` or a wake-up.
void waitForMessages(Lock& lock, ThreadQueue& queue, Clock::time_point until);

// Timers of the queue (timers.cpp).
bool takeDueTimer(WindowSystem& system, const Lock& held, ThreadQueue& queue, const MessageFilter& filter,
                  bool remove, MSG& out);
Clock::time_point nextTimerDue(WindowSystem& system, const Lock& held, const ThreadQueue& queue,
                               const MessageFilter& filter);
bool isLiveTimer(const ThreadQueue& queue, HWND hwnd, UINT_PTR id, TIMERPROC proc);

// Device notifications registered for a window (device_notifications.cpp).
void forgetDeviceNotifications(const Lock& held, HWND hwnd);

// Something for the thread to retrieve has arrived: it is no longer idle and wakes up.
void notifyArrival(ThreadQueue& queue);
// Whether the window and its ancestors are visible, and whether it and its ancestors are
// enabled.
bool isVisible(WindowSystem& system, const Lock& held, const Window& window);
bool isEnabled(WindowSystem& system, const Lock& held, const Window& window);

// Geometry (window_geometry.cpp). How far the client area lies inside the window rectangle.
RECT frameOf(DWORD style, DWORD exStyle, bool menu);
RECT windowRectOnScreen(WindowSystem& system, const Lock& held, const Window& window);
RECT clientRectOnScreen(WindowSystem& system, const Lock& held, const Window& window);
// The client area's size as a rectangle at (0, 0).
RECT clientRect(const Window& window);
// The surface a window draws on (its top-level window's), and where its client area lies
// in it; null for a window without one.
std::shared_ptr<Surface> surfaceOf(WindowSystem& system, const Lock& held, const Window& window,
                                   POINT& clientOrigin);
// Gives a top-level window a surface of its window rectangle's size (a new, blank one
// when the size changed).
void fitSurface(Window& window);

// Painting (painting.cpp). Adds to the update area (the whole client area for null) of a
// visible window and tells its thread.
void invalidate(WindowSystem& system, const Lock& held, Window& window, const RECT* rect, bool erase);
// The screen's background, made on first use.
std::shared_ptr<Surface> desktopSurface(WindowSystem& system, const Lock& held);
// Picks a window of the queue's thread that needs painting.
bool takePaint(WindowSystem& system, const Lock& held, ThreadQueue& queue, const MessageFilter& filter,
               MSG& out);

// Activation and focus (activation.cpp). Makes the window (null: none) active, sending
// the messages Windows sends; `how` is WA_ACTIVE or WA_CLICKACTIVE.
void activate(Lock& lock, HWND hwnd, WORD how);
// Activates the window Windows picks when the active one is hidden or destroyed.
void activateOther(Lock& lock, HWND leaving);
void changeFocus(Lock& lock, HWND hwnd);
void changeCapture(Lock& lock, HWND hwnd);
// The window, when it belongs to the calling thread.
HWND ifCallingThreads(WindowSystem& system, const Lock& held, HWND hwnd);

// Input (input_retrieval.cpp): takes the next input message the filter accepts, finding
// its window and doing what Windows does before the window sees it.
bool takeInput(Lock& lock, ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG& out);
// Queues hardware input (input_injection.cpp): a mouse message at the mouse position for
// the thread whose window will take it, and a key for the thread with the focus.
void queueMouseMessage(const Lock& held, UINT message);
void queueKeyMessage(const Lock& held, BYTE virtualKey, bool down);
// The window under a screen point: the topmost visible top-level window containing it,
// then its deepest visible, enabled child there; null over the bare desktop.
HWND windowAt(WindowSystem& system, const Lock& held, POINT point);
// Where on a window a screen point lies (HTCLIENT, HTCAPTION, HTBORDER, HTNOWHERE).
int hitTest(WindowSystem& system, const Lock& held, const Window& window, POINT point);

} // namespace kxemu::user32
