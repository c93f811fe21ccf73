#pragma once

// The small dialog layer the setup program's two dialogs are built on, in place of an
// application framework: a modal dialog from a template, its controls by id, message boxes,
// timers and message pumping. Two front ends implement it: real dialogs from the resource
// templates on Windows, and a console front end on the emulated system (createDialogWindow).
#include <winapi/include/winapi.h>

#include <memory>
#include <string>

namespace setupui {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  Rect movedBy(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What a dialog does with its events; the calls arrive on the dialog's thread.
class DialogHandler {
public:
  // The controls exist; the handler may end the dialog here already.
  virtual void onInitDialog() = 0;
  // A button was clicked (radio buttons after their check changed).
  virtual void onCommand(int controlId) = 0;
  // The system close command (the caption's close box, Alt+F4, Escape).
  virtual void onClose() = 0;
  virtual void onTimer(UINT_PTR timerId) = 0;

protected:
  ~DialogHandler() = default;
};

// One modal dialog. Control calls are made on the dialog's thread, except setText, which
// a worker thread may call too (the update is delivered to the dialog's thread), and
// messageBox and end, which any thread may call.
class DialogWindow {
public:
  virtual ~DialogWindow() = default;

  // Shows the dialog and runs it until end() is called. False when the front end had to end
  // it itself (the console's input ran out, or asked for a control that was not there).
  virtual bool run(DialogHandler& handler) = 0;
  // Ends the dialog: run() returns once the current event has been handled.
  virtual void end() = 0;
  virtual bool ended() const = 0;

  virtual void setCaption(const std::string& text) = 0;
  virtual std::string caption() const = 0;
  virtual void setIcon(int iconId) = 0;
  // The dialog's outer size in pixels, and changing it (the top left corner stays).
  virtual Rect windowRect() const = 0;
  virtual void resize(int width, int height) = 0;
  virtual void centre() = 0;

  virtual void setText(int id, const std::string& text) = 0;
  virtual std::string text(int id) const = 0;
  virtual void show(int id, bool visible) = 0;
  virtual bool visible(int id) const = 0;
  virtual void enable(int id, bool enabled) = 0;
  virtual bool enabled(int id) const = 0;
  virtual bool checked(int id) const = 0;
  // Control positions in pixels of the dialog's client area.
  virtual Rect controlRect(int id) const = 0;
  virtual void moveControl(int id, const Rect& rect) = 0;
  // Makes a push button the default button and gives it the focus.
  virtual void setDefaultButton(int id) = 0;
  virtual void showPicture(int id, int bitmapId) = 0;
  virtual void setProgressRange(int id, int low, int high) = 0;
  virtual void setProgress(int id, int position) = 0;

  virtual void setWaitCursor(bool waiting) = 0;
  // A message box owned by the dialog, or without an owner; returns the button chosen.
  virtual int messageBox(const std::string& text, const std::string& caption, UINT type, bool owned) = 0;
  virtual void startTimer(UINT_PTR timerId, UINT milliseconds) = 0;
  virtual void stopTimer(UINT_PTR timerId) = 0;
  // Dispatches every window message that is waiting, then returns.
  virtual void pumpMessages() = 0;
};

// The platform's front end for the dialog template `templateId`.
std::unique_ptr<DialogWindow> createDialogWindow(int templateId);

// Entry `id` of the program's string table; empty when there is none.
std::string loadString(int id);

} // namespace setupui
