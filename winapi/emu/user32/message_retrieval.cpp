/*
 * Implements PeekMessageA, GetMessageA and WaitMessage over the calling thread's ThreadQueue. Each
 * holds the window system lock and answers incoming sent messages before looking further.
 * Retrieval follows findMessage's fixed order of sources. GetMessageA and WaitMessage sleep in
 * waitForMessages until woken or until the next timer deadline. takeMessage also records whether
 * the thread is idle and notifies idleChanged when that flips.
 */
#include <winapi/emu/user32/window_system.h>

#include <algorithm>

using namespace kxemu::user32;

namespace {

bool isValidFilterWindow(WindowSystem& system, const Lock& held, HWND hwnd) {
  // threadMessagesOnly() passes as a filter handle without being a window.
  return hwnd == nullptr || hwnd == threadMessagesOnly() || system.find(held, hwnd) != nullptr;
}

MSG quitMessage(int code) {
  MSG msg{};
  msg.message = WM_QUIT;
  msg.wParam = static_cast<WPARAM>(code);
  msg.time = tickCount();
  return msg;
}

// Windows' order of retrieval: sent messages are answered first, then the first posted
// message the filter accepts, then the quit request (which passes any filter), then
// hardware input, then painting, then a due timer.
bool findMessage(Lock& lock, ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG& out) {
  auto& system = WindowSystem::get();
  deliverIncoming(lock, queue);
  // Cleared on every look, so WaitMessage, which returns on arrived, waits only for what comes
  // later.
  queue.arrived = false;
  // Takes the first message the filter accepts, not the queue front, so rejected messages keep
  // their place.
  const auto posted = std::find_if(queue.posted.begin(), queue.posted.end(), [&](const MSG& msg) {
    return filter.accepts(system, lock, msg.hwnd, msg.message);
  });
  if (posted != queue.posted.end()) {
    out = *posted;
    if (remove) {
      queue.posted.erase(posted);
    }
    return true;
  }
  if (queue.quitPending) {
    out = quitMessage(queue.quitCode);
    if (remove) {
      // A peek without removal leaves the quit request pending.
      queue.quitPending = false;
    }
    return true;
  }
  if (takeInput(lock, queue, filter, remove, out)) {
    return true;
  }
  deliverIncoming(lock, queue);
  // takePaint takes no remove flag: WM_PAINT keeps coming until the update area is emptied.
  return takePaint(system, lock, queue, filter, out) ||
         takeDueTimer(system, lock, queue, filter, remove, out);
}

// A thread that finds nothing to retrieve is idle until something arrives for it.
bool takeMessage(Lock& lock, ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG& out) {
  const bool found = findMessage(lock, queue, filter, remove, out);
  // Notifies only on a change: found equal to idle means idle must flip, e.g. idle true and a
  // message found sets it false.
  if (found != !queue.idle) {
    queue.idle = !found;
    queue.idleChanged.notify_all();
  }
  return found;
}

} // namespace

extern "C" BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  if (lpMsg == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  if (!isValidFilterWindow(system, lock, hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  ThreadQueue& queue = system.currentQueue(lock);
  const MessageFilter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
  // Only the PM_REMOVE bit of wRemoveMsg is read, and PeekMessageA never waits.
  return takeMessage(lock, queue, filter, (wRemoveMsg & PM_REMOVE) != 0, *lpMsg) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  if (lpMsg == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return -1;
  }
  if (!isValidFilterWindow(system, lock, hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  ThreadQueue& queue = system.currentQueue(lock);
  const MessageFilter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
  while (!takeMessage(lock, queue, filter, true, *lpMsg)) {
    // Sleeps until woken or the deadline nextTimerDue computes for this filter, then looks again.
    waitForMessages(lock, queue, nextTimerDue(system, lock, queue, filter));
  }
  // WM_QUIT is removed like any other message but gives FALSE; the errors above give -1.
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

extern "C" BOOL WINAPI WaitMessage() {
  auto& system = WindowSystem::get();
  auto lock = system.lock();
  ThreadQueue& queue = system.currentQueue(lock);
  const MessageFilter anything{};
  MSG due{};
  // Sent messages are answered while waiting; only what the thread has to retrieve
  // itself ends the wait.
  while (true) {
    deliverIncoming(lock, queue);
    // A due timer is only peeked, so the next retrieval still gets it.
    if (queue.arrived || takeDueTimer(system, lock, queue, anything, false, due)) {
      return TRUE;
    }
    waitForMessages(lock, queue, nextTimerDue(system, lock, queue, anything));
  }
}
