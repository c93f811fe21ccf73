/*
 * Implements DialogWindow for the console. The constructor converts the template's dialog units to
 * pixel rectangles and keeps each control as plain state. The setters change that state under a
 * recursive mutex and print a line for each visible change once printDialog has set shown_. run
 * creates a hidden window that exists only as a target for emulated timers, and windowProc
 * forwards WM_TIMER to the handler. While no timer is pending, run takes one choice at a time from
 * the ConsoleInput and turns it into onCommand or onClose; while timers are pending it only pumps
 * messages and sleeps.
 */
#include <setup/ui/console_dialog.h>
#include <winapi/include/emu/user32_control.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace setupui {
namespace {

// Dialog units in pixels for the templates' font (8 pt MS Sans Serif at 96 dpi), and the
// size of a dialog frame with its caption.
constexpr int kBaseWidth = 6;
constexpr int kBaseHeight = 13;
constexpr int kFrameWidth = 6;
constexpr int kFrameHeight = 25;
constexpr char kWindowClass[] = "KxSetupConsoleDialog";

// Rounds to the nearest pixel: 10 units give (60 + 2) / 4 = 15 pixels.
int pixelsX(int units) { return (units * kBaseWidth + 2) / 4; }
// Vertical units are eighths of the base height: 8 units give (104 + 4) / 8 = 13 pixels.
int pixelsY(int units) { return (units * kBaseHeight + 4) / 8; }

// Drops every '&' so mnemonic markers do not print; a doubled '&&' loses both characters.
std::string label(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '&') {
      out += c;
    }
  }
  return out;
}

// Lowercases only ASCII A to Z so that choices and answers match case-insensitively.
std::string lower(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return text;
}

// Continuation lines of a multi-line text, indented under the first.
std::string indented(const std::string& text, const std::string& indent) {
  std::string out;
  for (char c : text) {
    if (c == '\r') {
      continue;
    }
    out += c;
    if (c == '\n') {
      out += indent;
    }
  }
  return out;
}

const char* iconName(UINT type) {
  // Only the icon bits of the box type choose the name; a box with no icon or an unmatched icon
  // prints as plain.
  switch (type & MB_ICONMASK) {
  case MB_ICONEXCLAMATION:
    return "warning";
  case MB_ICONQUESTION:
    return "question";
  case MB_ICONINFORMATION:
    return "information";
  case MB_ICONHAND:
    return "error";
  default:
    return "plain";
  }
}

const char* answerName(int answer) {
  switch (answer) {
  case IDOK:
    return "OK";
  case IDCANCEL:
    return "Cancel";
  case IDYES:
    return "Yes";
  case IDNO:
    return "No";
  default:
    return "?";
  }
}

// These are the only kinds that choose accepts and that printPrompt lists.
bool isButton(ControlKind kind) {
  return kind == ControlKind::Button || kind == ControlKind::DefaultButton || kind == ControlKind::Radio;
}

void registerWindowClass(WNDPROC procedure) {
  // The static initializer runs once per process, so later calls register nothing, whatever
  // procedure they pass.
  static const bool registered = [procedure] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassA(&windowClass) != 0;
  }();
  (void)registered;
}

} // namespace

// The last DefaultButton in template order becomes defaultButton_. The frame adds the caption and
// border to the client size: a 200 x 100 unit dialog gives 300 + 6 by 163 + 25, which is 306 x 188
// pixels.
ConsoleDialogWindow::ConsoleDialogWindow(const DialogTemplate& dialog, std::unique_ptr<ConsoleInput> input,
                                         std::ostream& out)
    : input_(std::move(input)), out_(out), caption_(dialog.caption) {
  for (const ControlTemplate& c : dialog.controls) {
    Control control{c.kind, c.id, c.name, c.text, {}};
    control.rect = {pixelsX(c.x), pixelsY(c.y), pixelsX(c.x + c.width), pixelsY(c.y + c.height)};
    controls_.push_back(control);
    if (c.kind == ControlKind::DefaultButton) {
      defaultButton_ = c.id;
    }
  }
  frame_ = {0, 0, pixelsX(dialog.width) + kFrameWidth, pixelsY(dialog.height) + kFrameHeight};
}

// run clears window_ after it destroys the window, so this only acts when run did not reach its
// end.
ConsoleDialogWindow::~ConsoleDialogWindow() {
  if (window_ != nullptr) {
    DestroyWindow(window_);
  }
}

LRESULT CALLBACK ConsoleDialogWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // messages that arrive before run stores the pointer, and every message other than WM_TIMER, go
  // to the default procedure.
  auto* self = reinterpret_cast<ConsoleDialogWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self != nullptr && message == WM_TIMER && self->handler_ != nullptr) {
    self->handler_->onTimer(static_cast<UINT_PTR>(wParam));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The window gets this pointer before onInitDialog runs, so timers started there reach the
// handler. If the handler ends the dialog in onInitDialog, nothing is printed.
bool ConsoleDialogWindow::run(DialogHandler& handler) {
  registerWindowClass(&ConsoleDialogWindow::windowProc);
  window_ = CreateWindowExA(0, kWindowClass, caption_.c_str(), WS_POPUP, 0, 0, frame_.width(),
                            frame_.height(), nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  handler_ = &handler;
  handler.onInitDialog();
  if (!ended_) {
    printDialog();
  }
  // forced makes run return false; closing limits the close command sent for exhausted input to
  // one; prompted keeps the prompt from repeating on every 10 ms turn.
  bool forced = false;
  bool closing = false;
  bool prompted = false;
  while (!ended_) {
    pumpMessages();
    if (ended_) {
      break;
    }
    // Choices are read only while no timer runs, so scripted choices wait until the timed work has
    // stopped.
    if (timers_.empty()) {
      if (auto choice = input_->peekChoice()) {
        input_->takeChoice();
        prompted = false;
        std::string reason;
        if (!choose(*choice, reason)) {
          report("cannot choose '" + *choice + "': " + reason);
          // An unattended run ends at the first choice that fails, while at the terminal the error
          // is printed and the next line is read.
          if (input_->unattended()) {
            report("the input script asks for what the dialog does not offer; ending the dialog");
            forced = true;
            end();
          }
        }
        continue;
      }
      // When input runs out, the handler first gets one onClose; if the dialog is still open on a
      // later turn, the front end ends it itself.
      if (input_->exhausted()) {
        if (!closing) {
          closing = true;
          report("no more input: close");
          handler.onClose();
          continue;
        }
        report("no more input and the dialog stays open; ending it");
        forced = true;
        end();
        break;
      }
      if (!prompted && !input_->unattended()) {
        printPrompt();
        prompted = true;
      }
    }
    Sleep(10);
  }
  report("dialog closed");
  handler_ = nullptr;
  DestroyWindow(window_);
  window_ = nullptr;
  return !forced;
}

void ConsoleDialogWindow::end() { ended_ = true; }

// "close" is tested before any control, so no button can be chosen by that name. Buttons match by
// name or decimal id, and when several match, the last one in template order is chosen.
bool ConsoleDialogWindow::choose(const std::string& choice, std::string& reason) {
  const std::string wanted = lower(choice);
  if (wanted == "close") {
    report("> close");
    handler_->onClose();
    return true;
  }
  Control* target = nullptr;
  {
    std::lock_guard lock(mutex_);
    for (Control& c : controls_) {
      if (isButton(c.kind) && (wanted == c.name || wanted == std::to_string(c.id))) {
        target = &c;
      }
    }
    if (target == nullptr) {
      reason = "no such button";
      return false;
    }
    if (!target->visible || !target->enabled) {
      reason = label(target->text) + (target->visible ? " is disabled" : " is not shown");
      return false;
    }
  }
  report("> " + label(target->text));
  // The radio's check changes, and each radio whose state changed is printed, before the handler
  // gets the command.
  if (target->kind == ControlKind::Radio) {
    std::lock_guard lock(mutex_);
    for (Control& c : controls_) {
      if (c.kind == ControlKind::Radio && c.checked != (&c == target)) {
        c.checked = &c == target;
        reportControl(c);
      }
    }
  }
  handler_->onCommand(target->id);
  return true;
}

void ConsoleDialogWindow::report(const std::string& line, bool evenBeforeShown) {
  std::lock_guard lock(mutex_);
  if (shown_ || evenBeforeShown) {
    out_ << "  " << line << std::endl;
  }
}

// Most callers already hold the mutex, and because it is recursive the report call can take it
// again. Hidden buttons and radios print a line marked as hidden, while hidden texts and edits
// print nothing.
void ConsoleDialogWindow::reportControl(const Control& c) {
  if (!shown_) {
    return;
  }
  switch (c.kind) {
  case ControlKind::Radio:
    report(std::string(c.checked ? "(*) " : "( ) ") + label(c.text) + (c.visible ? "" : " [hidden]") +
           (c.enabled ? "" : " [disabled]") + "  <" + c.name + ">");
    break;
  case ControlKind::Button:
  case ControlKind::DefaultButton:
    report("[" + label(c.text) + "]" + (c.visible ? "" : " hidden") +
           (c.visible && !c.enabled ? " disabled" : "") +
           (c.visible && c.id == defaultButton_ ? " default" : "") + "  <" + c.name + ">");
    break;
  case ControlKind::Progress:
    report(c.visible ? "progress: " + std::to_string(c.position) : "progress: hidden");
    break;
  case ControlKind::Picture:
    report(c.visible ? "picture: bitmap " + std::to_string(c.picture) : "picture: hidden");
    break;
  case ControlKind::Edit:
  case ControlKind::Text:
    if (c.visible) {
      const std::string head = c.name + ": ";
      // Continuation lines line up under the first line's text: two spaces for report's prefix,
      // plus the width of "name: ".
      report(head + indented(c.text, "  " + std::string(head.size(), ' ')));
    }
    break;
  }
}

// shown_ is set first so that reportControl prints; changes made before this point are stored
// without printing anything.
void ConsoleDialogWindow::printDialog() {
  std::lock_guard lock(mutex_);
  shown_ = true;
  out_ << "== " << caption_ << " (" << frame_.width() << " x " << frame_.height() << " pixels)" << std::endl;
  for (const Control& c : controls_) {
    if (c.visible) {
      reportControl(c);
    }
  }
}

// Lists exactly the buttons choose would accept now, followed by close, which is always accepted.
void ConsoleDialogWindow::printPrompt() {
  std::lock_guard lock(mutex_);
  std::string choices;
  for (const Control& c : controls_) {
    if (isButton(c.kind) && c.visible && c.enabled) {
      choices += c.name + ", ";
    }
  }
  out_ << "choose (" << choices << "close) > " << std::flush;
}

ConsoleDialogWindow::Control& ConsoleDialogWindow::control(int id) {
  for (Control& c : controls_) {
    if (c.id == id) {
      return c;
    }
  }
  // The templates hold every id the dialogs use; anything else reads and writes a scratch control.
  nowhere_ = Control{ControlKind::Text, 0, "", "", {}};
  // nowhere_ is reset on every miss, so a value written to an unknown id does not survive the next
  // lookup that misses.
  return nowhere_;
}

const ConsoleDialogWindow::Control& ConsoleDialogWindow::control(int id) const {
  return const_cast<ConsoleDialogWindow*>(this)->control(id);
}

void ConsoleDialogWindow::setCaption(const std::string& text) {
  std::lock_guard lock(mutex_);
  caption_ = text;
  report("caption: " + text);
}

std::string ConsoleDialogWindow::caption() const {
  std::lock_guard lock(mutex_);
  return caption_;
}

void ConsoleDialogWindow::setIcon(int iconId) {
  std::lock_guard lock(mutex_);
  iconId_ = iconId;
}

Rect ConsoleDialogWindow::windowRect() const {
  std::lock_guard lock(mutex_);
  return frame_;
}

void ConsoleDialogWindow::resize(int width, int height) {
  std::lock_guard lock(mutex_);
  frame_.right = frame_.left + width;
  frame_.bottom = frame_.top + height;
}

// Example: a 306 x 188 frame on a 1024 x 768 screen moves to left 359, top 290.
void ConsoleDialogWindow::centre() {
  std::lock_guard lock(mutex_);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - frame_.width()) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - frame_.height()) / 2;
  frame_ = frame_.movedBy(left - frame_.left, top - frame_.top);
}

void ConsoleDialogWindow::setText(int id, const std::string& text) {
  std::lock_guard lock(mutex_);
  Control& c = control(id);
  // Only a real change prints, so repeated identical updates from a worker print nothing.
  if (c.text != text) {
    c.text = text;
    reportControl(c);
  }
}

std::string ConsoleDialogWindow::text(int id) const {
  std::lock_guard lock(mutex_);
  return control(id).text;
}

void ConsoleDialogWindow::show(int id, bool visible) {
  std::lock_guard lock(mutex_);
  Control& c = control(id);
  if (c.visible != visible) {
    c.visible = visible;
    // Hiding a text prints nothing. Hiding an edit reaches reportControl, which prints nothing for
    // hidden texts and edits. Other kinds print their hidden line.
    if (visible || c.kind != ControlKind::Text) {
      reportControl(c);
    }
  }
}

bool ConsoleDialogWindow::visible(int id) const {
  std::lock_guard lock(mutex_);
  return control(id).visible;
}

void ConsoleDialogWindow::enable(int id, bool enabled) {
  std::lock_guard lock(mutex_);
  Control& c = control(id);
  if (c.enabled != enabled) {
    c.enabled = enabled;
    // The enabled state of a hidden control is stored, and it appears in the control's line when
    // the control is shown again.
    if (c.visible) {
      reportControl(c);
    }
  }
}

bool ConsoleDialogWindow::enabled(int id) const {
  std::lock_guard lock(mutex_);
  return control(id).enabled;
}

bool ConsoleDialogWindow::checked(int id) const {
  std::lock_guard lock(mutex_);
  return control(id).checked;
}

Rect ConsoleDialogWindow::controlRect(int id) const {
  std::lock_guard lock(mutex_);
  return control(id).rect;
}

void ConsoleDialogWindow::moveControl(int id, const Rect& rect) {
  std::lock_guard lock(mutex_);
  control(id).rect = rect;
}

void ConsoleDialogWindow::setDefaultButton(int id) {
  std::lock_guard lock(mutex_);
  defaultButton_ = id;
  reportControl(control(id));
}

// Showing a picture always makes its control visible and prints the bitmap id.
void ConsoleDialogWindow::showPicture(int id, int bitmapId) {
  std::lock_guard lock(mutex_);
  Control& c = control(id);
  c.picture = bitmapId;
  c.visible = true;
  reportControl(c);
}

void ConsoleDialogWindow::setProgressRange(int id, int low, int high) {
  std::lock_guard lock(mutex_);
  Control& c = control(id);
  c.low = low;
  c.high = high;
  // Nothing is printed. std::clamp requires low <= high.
  c.position = std::clamp(c.position, low, high);
}

// Example: with a range of 0 to 100, moving from 20 to 50 prints "progress: 50", while moving to
// 49 or 51 only stores the value.
void ConsoleDialogWindow::setProgress(int id, int position) {
  std::lock_guard lock(mutex_);
  Control& c = control(id);
  const int clamped = std::clamp(position, c.low, c.high);
  // The animation moves every few milliseconds: a line for each quarter is enough to follow.
  if (clamped != c.position && c.visible && clamped % 25 == 0) {
    c.position = clamped;
    reportControl(c);
  }
  c.position = clamped;
}

void ConsoleDialogWindow::setWaitCursor(bool waiting) {
  std::lock_guard lock(mutex_);
  waitCursor_ = waiting;
}

// Asks until the line fits the box: a box that is not Yes/No is treated as an OK box, which also
// accepts an empty line. At the end of input the result is 0.
int ConsoleDialogWindow::askAnswer(const std::string& text, UINT type) {
  const bool yesNo = (type & MB_TYPEMASK) == MB_YESNO;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      out_ << "answer (" << (yesNo ? "yes, no" : "ok") << ") > " << std::flush;
    }
    const auto line = input_->readLine();
    if (!line) {
      return 0; // the box's default button
    }
    const std::string answer = lower(*line);
    if (!yesNo && (answer.empty() || answer == "ok")) {
      return IDOK;
    }
    if (yesNo && (answer == "y" || answer == "yes")) {
      return IDYES;
    }
    if (yesNo && (answer == "n" || answer == "no")) {
      return IDNO;
    }
    report("not an answer to: " + indented(text, "  "));
  }
}

int ConsoleDialogWindow::messageBox(const std::string& text, const std::string& caption, UINT type,
                                    bool owned) {
  // Serializes boxes from different threads so they do not share the prompt or the emulation's
  // answer list.
  std::lock_guard serial(messageBoxes_);
  // A box shows before the dialog does, too (a missing Setup.id).
  report(std::string("message box (") + iconName(type) + (owned ? ", owned by the dialog" : "") + ") \"" +
             caption + "\": " + indented(text, "    "),
         true);
  if (!input_->unattended()) {
    const int answer = askAnswer(text, type);
    // The console answer becomes the emulated box's only scripted answer; once input has ended, an
    // empty list is handed over instead.
    kxemu::setMessageBoxAnswers(answer != 0 ? std::vector<int>{answer} : std::vector<int>{});
  }
  // An owned box gets the hidden window as owner, and its result is whatever the emulated
  // MessageBoxA returns.
  const int answer = MessageBoxA(owned ? window_ : nullptr, text.c_str(), caption.c_str(), type);
  report(std::string("  -> ") + answerName(answer), true);
  return answer;
}

void ConsoleDialogWindow::startTimer(UINT_PTR timerId, UINT milliseconds) {
  // Only timers the system accepted are recorded, and a non-empty timers_ stops run from reading
  // input.
  if (SetTimer(window_, timerId, milliseconds, nullptr) != 0) {
    timers_.insert(timerId);
  }
}

void ConsoleDialogWindow::stopTimer(UINT_PTR timerId) {
  KillTimer(window_, timerId);
  // The id leaves timers_ whatever KillTimer returns, so run can read input again.
  timers_.erase(timerId);
}

void ConsoleDialogWindow::pumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // WM_QUIT was taken off the queue, so it is posted again and the pump stops, which leaves it
      // for the next reader of the queue.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    DispatchMessageA(&message);
  }
}

int ConsoleDialogWindow::defaultButton() const {
  std::lock_guard lock(mutex_);
  return defaultButton_;
}

int ConsoleDialogWindow::progress(int id) const {
  std::lock_guard lock(mutex_);
  return control(id).position;
}

int ConsoleDialogWindow::iconId() const {
  std::lock_guard lock(mutex_);
  return iconId_;
}

int ConsoleDialogWindow::pictureId(int id) const {
  std::lock_guard lock(mutex_);
  return control(id).picture;
}

bool ConsoleDialogWindow::waitCursor() const {
  std::lock_guard lock(mutex_);
  return waitCursor_;
}

std::unique_ptr<DialogWindow> createDialogWindow(int templateId) {
  const DialogTemplate* dialog = findDialogTemplate(templateId);
  if (dialog == nullptr) {
    return nullptr;
  }
  // Null for an unknown template. Choices come from KX_SETUP_INPUT or the terminal, and output
  // goes to standard output.
  return std::make_unique<ConsoleDialogWindow>(*dialog, inputFromEnvironment(), std::cout);
}

} // namespace setupui
