/*
 * A top-level window that hosts a control tree: it runs its own message loop, turns window
 * messages into key and mouse input for the routers, paints the tree, and owns the focus and the
 * single mouse capture. windowProcedure finds the dialog through the window's user data and counts
 * how deeply messages are being handled; deletions asked for meanwhile wait in pendingDeletion_
 * until the count returns to zero. A capture holds a reference on its control, so a control
 * removed while capturing is deleted once the capture ends.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/input_routing.h>
#include <driver/toolkit/modal_dialog.h>
#include <driver/toolkit/painter.h>

#include <limits>

namespace {

constexpr char kWindowClass[] = "KxModalDialog";
// Its lParam is handed to onPostedValue.
constexpr UINT kPostedValueMessage = WM_USER + 1;
// How long the loop sleeps while no message waits.
constexpr DWORD kIdleSleepMs = 20;

// The module that holds the toolkit, so the window class belongs to the driver library
// and not to the program that loaded it.
HINSTANCE toolkitModule() {
  HMODULE module = nullptr;
  // Looked up from the address of a toolkit constant without touching the reference count, so
  // nothing has to be freed.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     kWindowClass, &module);
  return module;
}

// The high bit of GetKeyState is set while the key is held.
bool keyIsDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// The key codes controls see; -1 for keys that are not routed.
std::int32_t translateKey(WPARAM virtualKey) {
  switch (virtualKey) {
  case VK_LEFT:
    return 0;
  case VK_RIGHT:
    return 1;
  case VK_UP:
    return 2;
  case VK_DOWN:
    return 3;
  case VK_PRIOR:
    return 4;
  case VK_NEXT:
    return 5;
  case VK_HOME:
    return 6;
  case VK_END:
    return 7;
  case VK_DELETE:
    return 8;
  case VK_BACK:
    return 9;
  default:
    return -1;
  }
}

// Modifiers are read when the message is handled, not taken from the message.
KxKeyInput keyInput(KxKeyInput::Event event, std::int32_t value) {
  return KxKeyInput{event, value, keyIsDown(VK_SHIFT), keyIsDown(VK_CONTROL), keyIsDown(VK_MENU)};
}

bool isEligibleForFocus(const KxControl* control) {
  return control->isEffectivelyVisible() && control->isEffectivelyEnabled() && control->acceptsFocus();
}

} // namespace

KxModalDialog::KxModalDialog(KxResourceStore* store, HWND owner, std::int32_t textId, const KxRect& placement)
    : KxControl(textId, placement), store_(store), placement_(placement) {
  KxDesignInfo& info = design();
  info.className.format("KxModalDialog_%d", static_cast<int>(id()));
  info.headerFile.format("KxModalDialog_%d.h", static_cast<int>(id()));
  info.sourceFile.format("KxModalDialog_%d.cpp", static_cast<int>(id()));
  info.generate = true;
  createWindow(owner);
}

KxModalDialog::KxModalDialog(KxResourceStore* store, HWND owner, const KxDescriptionReader& in)
    : KxControl(in), store_(store) {
  // The placement and the font follow the base description, in the order writeDescription writes
  // them.
  placement_.read(in.buffer);
  font_.read(in.buffer);
  createWindow(owner);
}

KxModalDialog::~KxModalDialog() {
  // Ending the capture first may queue its holder, which deletePending then deletes.
  releaseCapture(nullptr);
  deletePending();
  focused_ = nullptr;
  if (window_ != nullptr) {
    // Clearing the user data before DestroyWindow hands the messages of the destruction to
    // DefWindowProcA instead of a half-destroyed dialog.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
    // Fails while other dialogs are open; the last one leaves no class behind that would
    // point into an unloaded library.
    UnregisterClassA(kWindowClass, toolkitModule());
  }
}

void KxModalDialog::createWindow(HWND owner) {
  // Every window-related member is reset before any early return, so a dialog without a window is
  // still consistent.
  owner_ = nullptr;
  window_ = nullptr;
  focused_ = nullptr;
  captured_ = nullptr;
  result_ = 0;
  active_ = false;
  if (owner != kNoOwner) {
    // kNoOwner means no owner at all; a handle that is no window falls back to the foreground
    // window.
    owner_ = IsWindow(owner) ? owner : GetForegroundWindow();
  }
  // Without a store no window is made, and runModal then answers 0 at once.
  if (store_ == nullptr) {
    return;
  }
  const HINSTANCE module = toolkitModule();
  WNDCLASSA windowClass{};
  windowClass.style = CS_CLASSDC;
  windowClass.lpfnWndProc = &KxModalDialog::windowProcedure;
  windowClass.hInstance = module;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassA(&windowClass); // a second dialog finds the class registered
  const KxString& caption = resolvedText();
  // Created 1 by 1 at the origin and placed afterwards.
  window_ = CreateWindowExA(WS_EX_NOPARENTNOTIFY, kWindowClass, caption.text(), WS_OVERLAPPED, 0, 0, 1, 1,
                            owner_, nullptr, module, nullptr);
  if (window_ == nullptr) {
    return;
  }
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowTextA(window_, caption.text());
  SetWindowPos(window_, nullptr, placement_.x, placement_.y, placement_.width, placement_.height,
               SWP_NOZORDER);
  // setBounds reaches onBoundsChanged, which grows the window so that its client area, not its
  // frame, has the placement's size.
  setBounds(placement_);
}

void KxModalDialog::onBoundsChanged() {
  if (window_ == nullptr) {
    return;
  }
  RECT outer{};
  RECT client{};
  GetWindowRect(window_, &outer);
  GetClientRect(window_, &client);
  // The frame is outer minus client: outer 300 by 200 with client 292 by 173 gives 8 by 27, so
  // bounds 300 by 200 make a 308 by 227 window.
  const LONG frameWidth = (outer.right - outer.left) - (client.right - client.left);
  const LONG frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
  MoveWindow(window_, outer.left, outer.top, bounds().width + frameWidth, bounds().height + frameHeight,
             TRUE);
  GetClientRect(window_, &client);
  // storeBounds, not setBounds, so storing the client rectangle does not call this method again.
  storeBounds(KxRect(client));
}

void KxModalDialog::writeDescription(KxByteBuffer& out) const {
  KxControl::writeDescription(out);
  placement_.write(out);
  font_.write(out);
}

void KxModalDialog::setText(const KxString& text) {
  KxControl::setText(text);
  if (window_ != nullptr) {
    // The window caption follows the control's text.
    SetWindowTextA(window_, this->text().text());
  }
}

void KxModalDialog::setEnabled(bool flag) {
  KxControl::setEnabled(flag);
  if (window_ != nullptr) {
    EnableWindow(window_, flag ? TRUE : FALSE);
  }
}

void KxModalDialog::setVisible(bool flag) {
  if (flag) {
    // Tab indices are renumbered before showing, so the tab order matches the current tree.
    renumberTabOrder();
  }
  KxControl::setVisible(flag);
  if (window_ != nullptr) {
    ShowWindow(window_, flag ? SW_SHOW : SW_HIDE);
  }
}

void KxModalDialog::eraseBackground(KxPainter& painter, const KxRect& area) {
  if (store_ != nullptr) {
    painter.fillRect(area, store_->colour(0));
  }
}

// The arrow cursor is set and result_ cleared even when there is no window.
int KxModalDialog::runModal() {
  setCursorKind(1);
  result_ = 0;
  if (window_ == nullptr) {
    return 0;
  }
  renumberTabOrder();
  // Focus starts on the eligible control with the lowest tab index, searching up from 0.
  if (KxControl* first = firstEligibleFrom(0, false)) {
    setFocusControl(first);
  }
  if (owner_ != nullptr) {
    // The owner is disabled for as long as the dialog runs, which makes it modal.
    EnableWindow(owner_, FALSE);
  }
  ShowWindow(window_, SW_SHOW);
  done_ = false;
  MSG msg;
  while (!done_) {
    // A message sent from another thread is handled inside the peek and may end the loop
    // without leaving anything to retrieve.
    while (!done_ && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      Sleep(kIdleSleepMs);
    }
    while (!done_ && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // Only a positive answer is dispatched; 0 comes with WM_QUIT and -1 with an error.
      if (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }
  // The owner is enabled again before it is brought forward; the answer is what endModal stored,
  // -1 after a close.
  ShowWindow(window_, SW_HIDE);
  if (owner_ != nullptr) {
    EnableWindow(owner_, TRUE);
    SetForegroundWindow(owner_);
  }
  return result_;
}

// Only sets flags; the loop sees done_ between messages, so the current message is finished first.
void KxModalDialog::endModal(int result) {
  result_ = result;
  done_ = true;
}

void KxModalDialog::setFocusControl(KxControl* control) {
  // A null control leaves the focus where it is.
  if (control == nullptr) {
    return;
  }
  if (focused_ != nullptr) {
    // Both old and new controls repaint so the focus mark moves; focusing the focused control
    // again sends lost, then gained.
    focused_->invalidate(true);
    focused_->onFocusLost();
  }
  focused_ = control;
  control->invalidate(true);
  control->onFocusGained();
}

// While the dialog is inactive no control counts as focused, though focused_ is kept for later.
KxControl* KxModalDialog::focusedControl() { return isActive() ? focused_ : nullptr; }

void KxModalDialog::controlRemoved(KxControl* control) {
  if (control == nullptr) {
    return;
  }
  // A focus or capture anywhere inside the removed subtree goes with it.
  const bool hadFocus = focused_ != nullptr && focused_->isInSubtreeOf(control);
  const bool hadCapture = captured_ != nullptr && captured_->isInSubtreeOf(control);
  removeFromTree(control);
  if (hadFocus) {
    focused_ = nullptr;
    // Focus moves to the lowest tab index that is eligible; the search stops at the first index no
    // control has.
    for (std::int32_t i = 0;; ++i) {
      KxControl* next = findByTabIndex(i);
      if (next == nullptr) {
        break;
      }
      if (isEligibleForFocus(next)) {
        focused_ = next;
        next->invalidate(true);
        next->onFocusGained();
        break;
      }
    }
  }
  if (hadCapture) {
    // Done last because ending the capture may delete its holder once it is unreferenced.
    releaseCapture(captured_);
  }
}

void KxModalDialog::forgetSubtree(KxControl* subtree) {
  // Here the focus is dropped without moving to another control.
  if (focused_ != nullptr && focused_->isInSubtreeOf(subtree)) {
    focused_ = nullptr;
  }
  if (captured_ != nullptr && captured_->isInSubtreeOf(subtree)) {
    KxControl* holder = captured_;
    captured_ = nullptr;
    ReleaseCapture();
    holder->release();
    // A control already taken out of the tree that only the capture kept alive would
    // outlive the parent it still points to.
    if (holder != subtree && holder->isUnreferenced()) {
      detachFromParent(holder);
      deleteWhenHandled(holder);
    }
  }
}

void KxModalDialog::deleteWhenHandled(KxControl* control) {
  pendingDeletion_.push_back(control);
  // Deletion waits while a message is being handled, so no control is deleted while one of its own
  // handlers may still be running.
  if (handlingDepth_ == 0) {
    deletePending();
  }
}

void KxModalDialog::deletePending() {
  // Controls are deleted newest first.
  while (!pendingDeletion_.empty()) {
    KxControl* control = pendingDeletion_.back();
    pendingDeletion_.pop_back();
    // Taken in again meanwhile: it is not the toolkit's to delete any more.
    if (control->isUnreferenced()) {
      control->deleteControl();
    }
  }
}

bool KxModalDialog::requestCapture(KxControl* control) {
  // Only one control can hold the capture; a second request is refused until it ends.
  if (captured_ != nullptr || control == nullptr) {
    return false;
  }
  captured_ = control;
  if (window_ != nullptr) {
    SetCapture(window_);
  }
  // The reference keeps the holder alive even when it is taken out of the tree meanwhile.
  control->addRef();
  return true;
}

void KxModalDialog::releaseCapture(KxControl* control) {
  // A null control ends any capture; a release from a control that does not hold it is ignored.
  if (captured_ == nullptr || (control != nullptr && control != captured_)) {
    return;
  }
  KxControl* holder = captured_;
  captured_ = nullptr;
  ReleaseCapture();
  holder->release();
  // A control taken out of the tree while it held the capture ends with it.
  if (holder->isUnreferenced()) {
    deleteWhenHandled(holder);
  }
}

void KxModalDialog::setCursorKind(std::int32_t kind) {
  LPCSTR shape = nullptr;
  // Kind 0 hides the cursor; 3 to 6 and 7 to 10 share the same four sizing shapes. An unknown kind
  // changes nothing and leaves cursorKind_ as it was.
  switch (kind) {
  case 0:
    break;
  case 1:
    shape = IDC_ARROW;
    break;
  case 2:
    shape = IDC_WAIT;
    break;
  case 3:
  case 7:
    shape = IDC_SIZENWSE;
    break;
  case 4:
  case 8:
    shape = IDC_SIZENS;
    break;
  case 5:
  case 9:
    shape = IDC_SIZENESW;
    break;
  case 6:
  case 10:
    shape = IDC_SIZEWE;
    break;
  default:
    return;
  }
  cursorKind_ = kind;
  // WM_SETCURSOR reapplies cursorKind_, so the shape persists as the mouse moves.
  SetCursor(shape != nullptr ? LoadCursorA(nullptr, shape) : nullptr);
}

KxPoint KxModalDialog::cursorPosition() const {
  POINT point{};
  GetCursorPos(&point);
  if (window_ != nullptr) {
    // Without a window the point stays in screen coordinates.
    ScreenToClient(window_, &point);
  }
  return KxPoint(point.x, point.y);
}

// Activation as last reported and the system's active window must both agree.
bool KxModalDialog::isActive() const { return window_ != nullptr && active_ && GetActiveWindow() == window_; }

void KxModalDialog::paintTree(KxControl* control, KxPainter& painter, const KxRect& area) {
  // The text is resolved before painting, so paint finds it looked up.
  control->resolvedText();
  // A control paints before its children, so children draw over it; the root paints whether
  // visible or not.
  control->paint(painter);
  for (std::int32_t i = 0; i < control->childCount(); ++i) {
    KxControl* child = control->childAt(i);
    // A child outside the update area is skipped along with its subtree.
    if (child->isEffectivelyVisible() && child->bounds().intersects(area)) {
      paintTree(child, painter, area);
    }
  }
}

LRESULT CALLBACK KxModalDialog::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* dialog = reinterpret_cast<KxModalDialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // No dialog is attached before creation finishes or after the destructor cleared the user data.
  if (dialog == nullptr) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  // The depth counts nested messages, such as ones sent while another is handled; pending
  // deletions run only when the outermost one returns.
  ++dialog->handlingDepth_;
  const LRESULT result = dialog->handleMessage(message, wParam, lParam);
  if (--dialog->handlingDepth_ == 0) {
    dialog->deletePending();
  }
  return result;
}

LRESULT KxModalDialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_ACTIVATE:
    // The low two bits are set for both activation by code and by click, and clear for
    // deactivation.
    onActivate((LOWORD(wParam) & 3) != 0);
    break;
  case WM_KILLFOCUS:
    if (captured_ != nullptr) {
      // The gesture is cancelled before the capture goes, while captured_ still names its holder.
      captured_->cancelInteraction();
    }
    releaseCapture(nullptr);
    return 0;
  case WM_PAINT:
    onPaint();
    return 0;
  case WM_CLOSE:
  case WM_QUIT:
    // Closing the window ends the loop with -1.
    endModal(-1);
    return 0;
  case WM_ERASEBKGND:
    onEraseBackground(reinterpret_cast<HDC>(wParam));
    return 0;
  case WM_SETCURSOR:
    setCursorKind(cursorKind_);
    // Answering 1 keeps the default handling from resetting the cursor.
    return 1;
  case WM_KEYDOWN:
    routeKeyDown(wParam);
    break;
  case WM_KEYUP:
  case WM_SYSKEYUP:
    // Only the low byte of the virtual key reaches the controls.
    routeKey(keyInput(KxKeyInput::kKeyUp, static_cast<std::int32_t>(wParam & 0xFF)));
    break;
  case WM_CHAR:
  case WM_SYSCHAR:
    routeCharacter(static_cast<std::int32_t>(wParam & 0xFF));
    break;
  case WM_SYSKEYDOWN:
    // Bit 29 of lParam is set when Alt is held, so this is Alt+F4.
    if (wParam == VK_F4 && (lParam & (1 << 29)) != 0) {
      PostMessageA(window_, WM_QUIT, 0, 0);
    }
    break;
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
  case WM_MBUTTONUP:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDBLCLK:
  case WM_MBUTTONDBLCLK:
    routeMouse(message, wParam, lParam);
    break;
  case kPostedValueMessage:
    onPostedValue(lParam);
    return 1;
  default:
    break;
  }
  // Messages that only break out of the switch get default handling as well.
  return DefWindowProcA(window_, message, wParam, lParam);
}

void KxModalDialog::onActivate(bool active) {
  // Repeated notices of the same state are ignored.
  if (active == active_) {
    return;
  }
  active_ = active;
  if (!active) {
    // Losing activation ends any gesture in progress and its capture.
    if (captured_ != nullptr) {
      captured_->cancelInteraction();
    }
    releaseCapture(nullptr);
  }
  if (focused_ != nullptr) {
    // The focus mark depends on activation, so the focused control repaints either way.
    focused_->invalidate(false);
  }
}

void KxModalDialog::onPaint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window_, &paint);
  if (dc != nullptr) {
    KxPainter painter(store_, dc, font_);
    const KxRect area(paint.rcPaint);
    if (paint.fErase) {
      eraseBackground(painter, area);
    }
    paintTree(this, painter, area);
  }
  // EndPaint runs even when BeginPaint gave no device context.
  EndPaint(window_, &paint);
}

void KxModalDialog::onEraseBackground(HDC dc) {
  RECT update{};
  // Only the update rectangle is erased, and only when there is one.
  if (dc != nullptr && GetUpdateRect(window_, &update, FALSE)) {
    KxPainter painter(store_, dc, font_);
    eraseBackground(painter, KxRect(update));
  }
}

void KxModalDialog::routeKeyDown(WPARAM virtualKey) {
  const std::int32_t code = translateKey(virtualKey);
  // Keys without a code, such as letters, never reach onKeyDown; their characters arrive through
  // WM_CHAR.
  if (code < 0) {
    return;
  }
  routeKey(keyInput(KxKeyInput::kKeyDown, code));
}

void KxModalDialog::routeCharacter(std::int32_t ch) {
  const KxKeyInput input = keyInput(KxKeyInput::kChar, ch);
  // Tab without Ctrl or Alt moves the focus, backwards with Shift, and no control sees it.
  if (ch == '\t' && !input.ctrl && !input.alt) {
    moveFocusByTab(input.shift);
    return;
  }
  routeKey(input);
}

void KxModalDialog::routeKey(const KxKeyInput& input) {
  // The whole tree sees what the focused control leaves: a default button takes Enter.
  if (focused_ == nullptr || !offerKey(focused_, input)) {
    offerKey(this, input);
  }
}

void KxModalDialog::routeMouse(UINT message, WPARAM wParam, LPARAM lParam) {
  KxMouseInput::Event event = KxMouseInput::kMove;
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
    event = KxMouseInput::kDown;
    break;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
  case WM_MBUTTONUP:
    event = KxMouseInput::kUp;
    break;
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDBLCLK:
  case WM_MBUTTONDBLCLK:
    event = KxMouseInput::kDoubleClick;
    break;
  default:
    break;
  }
  // Signed halves: a captured mouse left of or above the window is negative.
  const KxMouseInput input{event,
                           static_cast<std::int16_t>(LOWORD(lParam)),
                           static_cast<std::int16_t>(HIWORD(lParam)),
                           (wParam & MK_LBUTTON) != 0,
                           (wParam & MK_RBUTTON) != 0,
                           (wParam & MK_SHIFT) != 0,
                           (wParam & MK_CONTROL) != 0};
  // The capture holder gets every mouse message even outside its bounds, since offerMouse checks
  // bounds only for children.
  offerMouse(captured_ != nullptr ? captured_ : this, input);
}

void KxModalDialog::moveFocusByTab(bool backward) {
  KxControl* target = nullptr;
  if (focused_ != nullptr) {
    const std::int32_t current = focused_->tabIndex();
    // With tab indices 0, 1 and 2 and focus at 2, forward searches from 3, finds nothing and wraps
    // round to 0.
    if (backward) {
      // From index 0 backward wraps to the highest index.
      target = current > 0 ? firstEligibleFrom(current - 1, true) : nullptr;
    } else if (current < std::numeric_limits<std::int32_t>::max()) {
      target = firstEligibleFrom(current + 1, false);
    }
  }
  if (target == nullptr) {
    target = firstEligibleFrom(backward ? maxTabIndex() : 0, backward);
  }
  // Without any eligible control the target is null and the focus stays.
  setFocusControl(target);
}

KxControl* KxModalDialog::firstEligibleFrom(std::int32_t index, bool backward) {
  if (backward) {
    // Downwards every index is tried; a missing one is passed over.
    for (std::int32_t i = index; i >= 0; --i) {
      KxControl* control = findByTabIndex(i);
      if (control != nullptr && isEligibleForFocus(control)) {
        return control;
      }
    }
    return nullptr;
  }
  // Upwards the search ends at the first index no control has.
  for (std::int32_t i = index;; ++i) {
    KxControl* control = findByTabIndex(i);
    if (control == nullptr) {
      return nullptr;
    }
    if (isEligibleForFocus(control)) {
      return control;
    }
    // Stops before the index would overflow.
    if (i == std::numeric_limits<std::int32_t>::max()) {
      return nullptr;
    }
  }
}
