#pragma once

// How the installation machinery reports to the dialog that runs it: status lines and error
// boxes, and, for the installer, the one question it asks and the errors that end the dialog.
// Called from the job's worker thread.
#include <string>

namespace setup {

// The dialog-ending errors, by the codes their messages are known by.
enum class FatalError { ProcessingFailed = 0, CorruptFile = 4, DriversNotRemoved = 5 };

class StatusSink {
public:
  // Replaces the status line.
  virtual void setStatus(const std::string& text) = 0;
  // A warning box without owner; the progress animation pauses while it is open.
  virtual void showError(const std::string& text) = 0;

protected:
  ~StatusSink() = default;
};

// The installer's dialog: INF reading and the device check end it on errors.
class SetupDialogSink : public StatusSink {
public:
  // A Yes/No question owned by the dialog; true for Yes.
  virtual bool askYesNo(const std::string& text) = 0;
  // Pauses the progress for good, shows the error's box owned by the dialog and ends the dialog.
  virtual void fatalError(FatalError error, const std::string& path) = 0;

protected:
  ~SetupDialogSink() = default;
};

} // namespace setup
