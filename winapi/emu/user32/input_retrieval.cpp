#include <winapi/emu/user32/keyboard_layout.h>
#include <winapi/emu/user32/update_region.h>
#include <winapi/emu/user32/window_system.h>

#include <cstdlib>

namespace kxemu::user32 {

namespace {

bool contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

bool isMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

bool isButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// The virtual key of the button a press or release message is about; 0 for a move.
BYTE buttonKey(UINT message) {
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
    return VK_LBUTTON;
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
    return VK_RBUTTON;
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
    return VK_MBUTTON;
  default:
    return 0;
  }
}

LPARAM packPoint(LONG x, LONG y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// A second press of the same button on the same window, soon and near enough, is a double
// click for a window whose class asks for them.
UINT classifyPress(WindowSystem& system, const Lock& held, const MSG& msg) {
  const Window* window = system.find(held, msg.hwnd);
  auto& last = system.lastClick;
  const bool twice = last.hwnd == msg.hwnd && last.message == msg.message &&
                     msg.time - last.time <= GetDoubleClickTime() &&
                     std::abs(msg.pt.x - last.point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                     std::abs(msg.pt.y - last.point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  if (twice && window != nullptr && (window->windowClass->style & CS_DBLCLKS) != 0) {
    last = WindowSystem::Click{};
    return msg.message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
  }
  last = WindowSystem::Click{msg.hwnd, msg.message, msg.time, msg.pt};
  return msg.message;
}

// Finds the mouse message's window and its coordinates: the thread's capture window (client
// coordinates, negative outside it), else the window under the point, which must be the
// thread's, enabled, and gets non-client messages on its frame. False to drop the message.
bool aimMouse(WindowSystem& system, const Lock& held, DWORD threadId, MSG& msg, int& hit) {
  const Window* window = system.find(held, system.capture);
  const bool captured = window != nullptr && window->threadId == threadId;
  if (!captured) {
    window = system.find(held, windowAt(system, held, msg.pt));
  }
  if (window == nullptr || window->threadId != threadId || (!captured && !isEnabled(system, held, *window))) {
    return false;
  }
  msg.hwnd = window->handle;
  hit = captured ? HTCLIENT : hitTest(system, held, *window, msg.pt);
  if (hit == HTCLIENT) {
    const RECT client = clientRectOnScreen(system, held, *window);
    msg.lParam = packPoint(msg.pt.x - client.left, msg.pt.y - client.top);
  } else {
    msg.message += WM_NCMOUSEMOVE - WM_MOUSEMOVE;
    msg.wParam = static_cast<WPARAM>(hit);
    msg.lParam = packPoint(msg.pt.x, msg.pt.y);
  }
  return true;
}

// Keys go to the thread's focus window, else to its active window as system keys.
bool aimKey(WindowSystem& system, const Lock& held, DWORD threadId, MSG& msg) {
  const Window* focus = system.find(held, system.focus);
  if (focus != nullptr && focus->threadId == threadId) {
    msg.hwnd = focus->handle;
    return true;
  }
  const Window* active = system.find(held, system.foreground);
  if (active == nullptr || active->threadId != threadId) {
    return false;
  }
  msg.hwnd = active->handle;
  if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
    msg.message += WM_SYSKEYDOWN - WM_KEYDOWN;
  }
  return true;
}

// What Windows does as a mouse message is taken: a press on an inactive window asks it
// (WM_MOUSEACTIVATE) and activates it, and an uncaptured mouse lets the window choose the
// cursor (WM_SETCURSOR). False when the press is eaten.
bool prepareMouse(Lock& lock, MSG& msg, int hit, UINT clientMessage) {
  auto& system = WindowSystem::get();
  const bool captured = system.capture != nullptr;
  if (isButtonDown(clientMessage) && !captured) {
    const HWND topLevel = system.topLevelOf(lock, msg.hwnd);
    if (topLevel != system.foreground) {
      const LRESULT answer =
          sendMessage(lock, msg.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(topLevel),
                      MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(clientMessage)));
      if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) {
        activate(lock, topLevel, WA_CLICKACTIVE);
      }
      if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) {
        return false;
      }
    }
  }
  if (!captured && system.find(lock, msg.hwnd) != nullptr) {
    sendMessage(lock, msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd),
                MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(clientMessage)));
  }
  return system.find(lock, msg.hwnd) != nullptr;
}

} // namespace

HWND windowAt(WindowSystem& system, const Lock& held, POINT point) {
  for (HWND hwnd : system.zOrder(held)) {
    const Window* window = system.find(held, hwnd);
    if (!isVisible(system, held, *window) || !contains(window->rect, point)) {
      continue;
    }
    // The newest child is on top of its siblings.
    bool deeper = true;
    while (deeper) {
      deeper = false;
      const auto children = system.childrenOf(held, hwnd);
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        const Window* inner = system.find(held, *child);
        if ((inner->style & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE &&
            contains(windowRectOnScreen(system, held, *inner), point)) {
          hwnd = *child;
          deeper = true;
          break;
        }
      }
    }
    return hwnd;
  }
  return nullptr;
}

int hitTest(WindowSystem& system, const Lock& held, const Window& window, POINT point) {
  if (contains(clientRectOnScreen(system, held, window), point)) {
    return HTCLIENT;
  }
  const RECT outer = windowRectOnScreen(system, held, window);
  if (!contains(outer, point)) {
    return HTNOWHERE;
  }
  const RECT frame = frameOf(window.style, window.exStyle, false);
  const bool captionRow = point.y >= outer.top + frame.left && point.y < outer.top + frame.top &&
                          point.x >= outer.left + frame.left && point.x < outer.right - frame.right;
  return captionRow && (window.style & WS_CAPTION) == WS_CAPTION ? HTCAPTION : HTBORDER;
}

bool takeInput(Lock& lock, ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG& out) {
  auto& system = WindowSystem::get();
  for (std::size_t i = 0; i < queue.input.size();) {
    MSG msg = queue.input[i];
    const bool mouse = isMouseMessage(msg.message);
    const UINT clientMessage = msg.message;
    int hit = HTCLIENT;
    const bool aimed =
        mouse ? aimMouse(system, lock, queue.threadId, msg, hit) : aimKey(system, lock, queue.threadId, msg);
    if (!aimed) {
      queue.input.erase(queue.input.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (mouse && hit == HTCLIENT && isButtonDown(msg.message) && remove) {
      msg.message = classifyPress(system, lock, msg);
    }
    if (!filter.accepts(system, lock, msg.hwnd, msg.message)) {
      ++i;
      continue;
    }
    if (!remove) {
      out = msg;
      return true;
    }
    queue.input.erase(queue.input.begin() + static_cast<std::ptrdiff_t>(i));
    if (mouse) {
      if (const BYTE button = buttonKey(clientMessage)) {
        applyKey(queue.keyState, button, isButtonDown(clientMessage));
      }
      if (!prepareMouse(lock, msg, hit, clientMessage)) {
        i = 0;
        continue;
      }
    } else {
      applyKey(queue.keyState, static_cast<BYTE>(msg.wParam),
               (static_cast<DWORD>(msg.lParam) & 0x80000000u) == 0);
    }
    out = msg;
    return true;
  }
  return false;
}

} // namespace kxemu::user32
