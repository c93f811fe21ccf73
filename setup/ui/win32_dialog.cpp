// The Windows front end: real modal dialogs from the program's resource templates, its
// string table, icon and picture, and the common controls' progress bar.
#include <setup/ui/dialog_window.h>

#include <atomic>
#include <commctrl.h>
#include <vector>

namespace setupui {
namespace {

// Posted by end() from a thread other than the dialog's.
constexpr UINT kEndRequest = WM_APP + 1;

// The module handle of the running executable, so every template, icon, bitmap and string is
// looked up in the program's own resources.
HINSTANCE programInstance() { return GetModuleHandleA(nullptr); }

// Wraps one modal dialog built from a resource template. run() blocks in the system's modal loop
// while dialogProc routes messages to handle(), which calls the DialogHandler and then ends the
// dialog if end() was asked for in the meantime. hwnd_ is set only between WM_INITDIALOG and the
// return of run(), so window and control calls made outside that span reach no dialog.
class Win32DialogWindow final : public DialogWindow {
public:
  explicit Win32DialogWindow(int templateId) : templateId_(templateId) {}
  ~Win32DialogWindow() override;

  bool run(DialogHandler& handler) override;
  void end() override;
  bool ended() const override { return ended_; }

  void setCaption(const std::string& text) override { SetWindowTextA(hwnd_, text.c_str()); }
  std::string caption() const override { return windowText(hwnd_); }
  void setIcon(int iconId) override;
  Rect windowRect() const override;
  void resize(int width, int height) override {
    SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void centre() override;

  void setText(int id, const std::string& text) override { SetDlgItemTextA(hwnd_, id, text.c_str()); }
  std::string text(int id) const override { return windowText(item(id)); }
  void show(int id, bool visible) override { ShowWindow(item(id), visible ? SW_SHOW : SW_HIDE); }
  bool visible(int id) const override { return IsWindowVisible(item(id)) != FALSE; }
  void enable(int id, bool enabled) override { EnableWindow(item(id), enabled ? TRUE : FALSE); }
  bool enabled(int id) const override { return IsWindowEnabled(item(id)) != FALSE; }
  bool checked(int id) const override { return IsDlgButtonChecked(hwnd_, id) == BST_CHECKED; }
  Rect controlRect(int id) const override;
  void moveControl(int id, const Rect& rect) override {
    MoveWindow(item(id), rect.left, rect.top, rect.width(), rect.height(), TRUE);
  }
  void setDefaultButton(int id) override;
  void showPicture(int id, int bitmapId) override;
  void setProgressRange(int id, int low, int high) override {
    SendDlgItemMessageA(hwnd_, id, PBM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
  }
  void setProgress(int id, int position) override {
    SendDlgItemMessageA(hwnd_, id, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  }

  void setWaitCursor(bool waiting) override;
  int messageBox(const std::string& text, const std::string& caption, UINT type, bool owned) override {
    return MessageBoxA(owned ? hwnd_ : nullptr, text.c_str(), caption.c_str(), type);
  }
  void startTimer(UINT_PTR timerId, UINT milliseconds) override {
    SetTimer(hwnd_, timerId, milliseconds, nullptr);
  }
  void stopTimer(UINT_PTR timerId) override { KillTimer(hwnd_, timerId); }
  void pumpMessages() override;

private:
  static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
  void paintMinimised();
  void endIfAsked();
  HWND item(int id) const { return GetDlgItem(hwnd_, id); }
  static std::string windowText(HWND window);

  int templateId_;
  HWND hwnd_ = nullptr;
  DialogHandler* handler_ = nullptr;
  // Atomic because end() may be called from another thread while the dialog thread reads the flag
  // in endIfAsked(). Nothing here clears it, so once it is set, every later callback ends the
  // dialog again.
  std::atomic<bool> ended_{false};
  // Read on each WM_SETCURSOR, so the wait cursor stays up while the mouse moves over the dialog;
  // the single SetCursor in setWaitCursor would otherwise be replaced at the next cursor update.
  bool waiting_ = false;
  // The icons and the bitmap are owned by this object and freed in the destructor.
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HBITMAP picture_ = nullptr;
};

Win32DialogWindow::~Win32DialogWindow() {
  if (picture_ != nullptr) {
    DeleteObject(picture_);
  }
  for (HICON icon : {bigIcon_, smallIcon_}) {
    if (icon != nullptr) {
      DestroyIcon(icon);
    }
  }
}

// DialogBoxParamA returns only after EndDialog. The this pointer travels as the init parameter so
// dialogProc can find the object. The dialog's own return value is dropped and true is returned.
bool Win32DialogWindow::run(DialogHandler& handler) {
  handler_ = &handler;
  DialogBoxParamA(programInstance(), MAKEINTRESOURCEA(templateId_), nullptr, dialogProc,
                  reinterpret_cast<LPARAM>(this));
  handler_ = nullptr;
  hwnd_ = nullptr;
  return true;
}

// On the thread that owns the window, EndDialog is called directly; from any other thread the
// request is posted as kEndRequest, so EndDialog always runs on the owning thread. With no window
// yet, only the flag is set, and endIfAsked after WM_INITDIALOG ends the dialog as soon as it
// exists.
void Win32DialogWindow::end() {
  ended_ = true;
  if (hwnd_ == nullptr) {
    return;
  }
  if (GetWindowThreadProcessId(hwnd_, nullptr) == GetCurrentThreadId()) {
    EndDialog(hwnd_, 0);
  } else {
    PostMessageA(hwnd_, kEndRequest, 0, 0);
  }
}

// Catches an end() that arrived while hwnd_ was still null, for example one made before run() or
// from another thread.
void Win32DialogWindow::endIfAsked() {
  if (ended_) {
    EndDialog(hwnd_, 0);
  }
}

// Messages that arrive before WM_INITDIALOG find no pointer in DWLP_USER and get FALSE, which
// leaves them to default handling. WM_INITDIALOG stores the pointer and sets hwnd_ before handle()
// runs, so onInitDialog can already use the window. While handler_ is null, nothing is handled.
INT_PTR CALLBACK Win32DialogWindow::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Win32DialogWindow*>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    self->hwnd_ = window;
  }
  auto* self = reinterpret_cast<Win32DialogWindow*>(GetWindowLongPtrA(window, DWLP_USER));
  return self != nullptr && self->handler_ != nullptr ? self->handle(message, wParam, lParam) : FALSE;
}

INT_PTR Win32DialogWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    handler_->onInitDialog();
    endIfAsked();
    return TRUE;
  case WM_COMMAND:
    // IDCANCEL arrives for Escape as well as for a Cancel button, and it goes to onClose just as
    // the close box does. Other commands reach onCommand only when they are button clicks.
    if (LOWORD(wParam) == IDCANCEL) {
      handler_->onClose();
    } else if (HIWORD(wParam) == BN_CLICKED) {
      handler_->onCommand(LOWORD(wParam));
    }
    endIfAsked();
    return TRUE;
  case WM_SYSCOMMAND:
    // The system uses the low four bits of a system command value, so they are masked off before
    // the comparison.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
      handler_->onClose();
      endIfAsked();
      return TRUE;
    }
    return FALSE;
  case WM_TIMER:
    handler_->onTimer(static_cast<UINT_PTR>(wParam));
    endIfAsked();
    return TRUE;
  // Posted by end() from another thread; it ends the dialog without calling the handler.
  case kEndRequest:
    EndDialog(hwnd_, 0);
    return TRUE;
  // A dialog procedure must pass its message result through DWLP_MSGRESULT. Setting it to TRUE
  // keeps the default handling from restoring the class cursor.
  case WM_SETCURSOR:
    if (waiting_) {
      SetCursor(LoadCursor(nullptr, IDC_WAIT));
      SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    return FALSE;
  // Greys out Maximize and Size each time the system menu opens, so the dialog cannot be resized
  // from that menu.
  case WM_INITMENU:
    if (reinterpret_cast<HMENU>(wParam) == GetSystemMenu(hwnd_, FALSE)) {
      EnableMenuItem(reinterpret_cast<HMENU>(wParam), SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
      EnableMenuItem(reinterpret_cast<HMENU>(wParam), SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    }
    return FALSE;
  // The dialog draws its icon itself only while it is minimised and a big icon is loaded; in every
  // other case default painting runs.
  case WM_PAINT:
    if (IsIconic(hwnd_) && bigIcon_ != nullptr) {
      paintMinimised();
      return TRUE;
    }
    return FALSE;
  default:
    (void)lParam;
    return FALSE;
  }
}

void Win32DialogWindow::paintMinimised() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd_, &paint);
  SendMessageA(hwnd_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(hwnd_, &client);
  // Centres the icon in the client area and rounds up an odd remainder. For example, a 37-pixel
  // width and a 32-pixel icon give (37 - 32 + 1) / 2 = 3.
  const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, bigIcon_);
  EndPaint(hwnd_, &paint);
}

void Win32DialogWindow::setIcon(int iconId) {
  // Loads the same resource twice, once at the system's large icon size and once at its small
  // size. A failed load leaves a null handle, and that null handle is sent as the icon.
  bigIcon_ = static_cast<HICON>(LoadImageA(programInstance(), MAKEINTRESOURCEA(iconId), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ =
      static_cast<HICON>(LoadImageA(programInstance(), MAKEINTRESOURCEA(iconId), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
  SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

Rect Win32DialogWindow::windowRect() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return {r.left, r.top, r.right, r.bottom};
}

// Centres the window on the work area, which excludes the taskbar. For example, a work area 1024
// wide starting at 0 and a window 400 wide give left = (1024 - 400) / 2 = 312. The size is kept.
void Win32DialogWindow::centre() {
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const Rect frame = windowRect();
  const int left = work.left + (work.right - work.left - frame.width()) / 2;
  const int top = work.top + (work.bottom - work.top - frame.height()) / 2;
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect Win32DialogWindow::controlRect(int id) const {
  RECT r{};
  GetWindowRect(item(id), &r);
  // Converts the control's screen corners to the dialog's client coordinates, the frame that
  // MoveWindow uses for a child. The result can therefore be edited and passed back to
  // moveControl.
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right, r.bottom};
}

void Win32DialogWindow::setDefaultButton(int id) {
  // DM_SETDEFID makes the button respond to Enter. WM_NEXTDLGCTL, with TRUE in lParam, takes the
  // wParam as a control handle and moves the focus to that button.
  SendMessageA(hwnd_, DM_SETDEFID, static_cast<WPARAM>(id), 0);
  SendMessageA(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(id)), TRUE);
}

// Only a successful load replaces the control's image, and the previous bitmap is deleted after
// that. On failure the old picture stays. In both cases the control is shown.
void Win32DialogWindow::showPicture(int id, int bitmapId) {
  const auto bitmap = static_cast<HBITMAP>(
      LoadImageA(programInstance(), MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (bitmap != nullptr) {
    SendDlgItemMessageA(hwnd_, id, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    if (picture_ != nullptr) {
      DeleteObject(picture_);
    }
    picture_ = bitmap;
  }
  show(id, true);
}

void Win32DialogWindow::setWaitCursor(bool waiting) {
  waiting_ = waiting;
  SetCursor(LoadCursor(nullptr, waiting ? IDC_WAIT : IDC_ARROW));
}

// Runs queued messages while the caller holds the thread outside the modal loop. A WM_QUIT taken
// here is posted again and the loop stops, so an outer loop still sees it. Messages for the dialog
// go through IsDialogMessageA so that keyboard navigation keeps working.
void Win32DialogWindow::pumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (hwnd_ == nullptr || !IsDialogMessageA(hwnd_, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

std::string Win32DialogWindow::windowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  // The buffer holds the reported length plus the terminator. The string is cut at the first null,
  // so text shorter than reported is not padded.
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  GetWindowTextA(window, buffer.data(), length + 1);
  return std::string(buffer.data());
}

} // namespace

std::unique_ptr<DialogWindow> createDialogWindow(int templateId) {
  // Runs once per process, on the first call, and registers the progress bar class that the PBM_
  // messages need. Its result is not checked.
  static const bool commonControls = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)commonControls;
  return std::make_unique<Win32DialogWindow>(templateId);
}

std::string loadString(int id) {
  // One resource string is read into at most 16384 chars. A missing id yields length 0, which
  // gives an empty string.
  std::vector<char> buffer(16384);
  const int length =
      LoadStringA(programInstance(), static_cast<UINT>(id), buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

} // namespace setupui
