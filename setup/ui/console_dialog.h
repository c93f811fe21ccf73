#pragma once

// The console front end on the emulated system: keeps the dialog's controls as state, prints
// what a user would see as it changes (caption, texts, which buttons are shown and enabled,
// progress, message boxes), and takes the user's choices from a ConsoleInput. Message boxes
// go through the emulated MessageBoxA; at a terminal the answer is asked first and handed to
// it, unattended they take the emulation's scripted answers (KX_MESSAGEBOX_ANSWERS). Timers
// are the emulated window system's, on a hidden window.
#include <setup/ui/console_input.h>
#include <setup/ui/dialog_template.h>
#include <setup/ui/dialog_window.h>

#include <atomic>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <vector>

namespace setupui {

class ConsoleDialogWindow final : public DialogWindow {
public:
  ConsoleDialogWindow(const DialogTemplate& dialog, std::unique_ptr<ConsoleInput> input, std::ostream& out);
  ~ConsoleDialogWindow() override;

  bool run(DialogHandler& handler) override;
  void end() override;
  bool ended() const override { return ended_; }

  void setCaption(const std::string& text) override;
  std::string caption() const override;
  void setIcon(int iconId) override;
  Rect windowRect() const override;
  void resize(int width, int height) override;
  void centre() override;

  void setText(int id, const std::string& text) override;
  std::string text(int id) const override;
  void show(int id, bool visible) override;
  bool visible(int id) const override;
  void enable(int id, bool enabled) override;
  bool enabled(int id) const override;
  bool checked(int id) const override;
  Rect controlRect(int id) const override;
  void moveControl(int id, const Rect& rect) override;
  void setDefaultButton(int id) override;
  void showPicture(int id, int bitmapId) override;
  void setProgressRange(int id, int low, int high) override;
  void setProgress(int id, int position) override;

  void setWaitCursor(bool waiting) override;
  int messageBox(const std::string& text, const std::string& caption, UINT type, bool owned) override;
  void startTimer(UINT_PTR timerId, UINT milliseconds) override;
  void stopTimer(UINT_PTR timerId) override;
  void pumpMessages() override;

  // What the dialog shows now (tests).
  int defaultButton() const;
  int progress(int id) const;
  int iconId() const;
  int pictureId(int id) const;
  bool waitCursor() const;

private:
  struct Control {
    ControlKind kind;
    int id;
    std::string name;
    std::string text;
    Rect rect;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    int picture = 0;
    int low = 0, high = 100, position = 0;
  };

  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  Control& control(int id);
  const Control& control(int id) const;
  // Prints one line; before the dialog is shown only when asked to.
  void report(const std::string& line, bool evenBeforeShown = false);
  void reportControl(const Control& control);
  void printDialog();
  void printPrompt();
  // Clicks the control the choice names, or sends the close command; false when the choice
  // names nothing that can be chosen now (why goes to `reason`).
  bool choose(const std::string& choice, std::string& reason);
  int askAnswer(const std::string& text, UINT type);

  std::unique_ptr<ConsoleInput> input_;
  std::ostream& out_;
  mutable std::recursive_mutex mutex_;
  std::mutex messageBoxes_;
  std::vector<Control> controls_;
  Control nowhere_{ControlKind::Text, 0, "", "", {}};
  std::string caption_;
  Rect frame_;
  int iconId_ = 0;
  int defaultButton_ = 0;
  bool waitCursor_ = false;
  bool shown_ = false;
  std::atomic<bool> ended_{false};
  HWND window_ = nullptr;
  DialogHandler* handler_ = nullptr;
  std::set<UINT_PTR> timers_;
};

} // namespace setupui
