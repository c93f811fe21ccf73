/*
 * Drives the installer dialog: it loads the edition, builds the agreement text and lays out the
 * controls, and reads every INF to find the highest driver version for the caption. The Install
 * button starts a SetupJob whose worker runs installSequence, while the UI thread animates the
 * progress until the worker ends. The worker builds the operation list and runs the device checks
 * before anything on the system changes. It then executes all operations, undoing every performed
 * one when any fails. The dialog serves as the environment's status sink, so the operations and
 * checks report through setStatus, showError, askYesNo and fatalError, all called from the worker
 * thread.
 */
#include <setup/folder_operation.h>
#include <setup/install_list.h>
#include <setup/job_progress.h>
#include <setup/reboot.h>
#include <setup/resources/resource_ids.h>
#include <setup/setup_dialog.h>
#include <setup/texts.h>
#include <setup/uninstall_entry.h>

namespace setup {
namespace {

// Ends each clause with an empty line between it and the next.
constexpr char kLineBreaks[] = "\r\n\r\n";

// Strips spaces, tabs and line breaks at both ends, e.g. "  Terms\r\n" gives "Terms"; text made
// only of these characters gives an empty string.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Walks the text ids numerically from first to last inclusive, skipping clauses that are empty
// after trimming.
void appendEntries(std::string& agreement, int first, int last) {
  for (int entry = first; entry <= last; ++entry) {
    const std::string clause = trimmed(text::load(static_cast<text::Id>(entry)));
    if (!clause.empty()) {
      agreement += clause + kLineBreaks;
    }
  }
}

} // namespace

// environment_ keeps a reference to this dialog as its sink; it is declared after edition_ and
// before job_.
SetupDialog::SetupDialog(setupui::DialogWindow& window, const Directories& directories, std::string baseName)
    : window_(window), programBaseName_(std::move(baseName)), environment_(*this, directories) {}

// Stops and joins the worker in the destructor body, before any member it uses (environment_,
// infRecords_, checks_) is destroyed.
SetupDialog::~SetupDialog() { job_.stopJob(); }

std::string SetupDialog::agreementText() const {
  std::string agreement = text::load(text::kLicenseAgreement) + kLineBreaks;
  appendEntries(agreement, text::kAgreement1, text::kAgreement3);
  // Clauses 4 to 10 follow clauses 1 to 3 only for editions with the extended agreement.
  if (edition_.extendedAgreement) {
    appendEntries(agreement, text::kAgreement4, text::kAgreement10);
  }
  return agreement;
}

void SetupDialog::onInitDialog() {
  window_.setIcon(IDI_SETUP);
  highestVersion_.clear();
  // Install stays disabled until the Accept button is checked, or until layOutCompact enables it.
  window_.enable(IDC_INSTALL, false);
  // A failed edition load ends the dialog before any control is set up.
  if (!loadEdition(environment_, std::string(), edition_)) {
    window_.end();
    return;
  }
  window_.setText(IDC_AGREEMENT, agreementText());
  for (int id : {IDC_REBOOT, IDC_MESSAGE, IDC_PROGRESS, IDC_STATUS}) {
    window_.show(id, false);
  }
  if (edition_.bitmapId != 0) {
    window_.showPicture(IDC_PICTURE, edition_.bitmapId);
  } else {
    layOutWithoutPicture();
  }
  if (edition_.noAgreement) {
    layOutCompact();
  }
  // Added first in the list, so it is performed before every other operation and reverted after
  // all of them.
  environment_.add(std::make_unique<FolderOperation>(kFullPath, environment_.dirPath(kBrandFolder), true));
  // On failure, readInfFiles has already ended the dialog, and the caption is left unset.
  if (!readInfFiles()) {
    return;
  }
  window_.setCaption(text::load(text::kCaption) + " " + highestVersion_);
}

void SetupDialog::layOutWithoutPicture() {
  // The shift is the picture's width plus an 8-unit gap, e.g. a 100-wide picture moves every
  // listed control 108 units left and narrows the window by 108.
  const int dx = window_.controlRect(IDC_PICTURE).width() + 8;
  window_.show(IDC_PICTURE, false);
  for (int id : {IDC_AGREEMENT, IDC_STATUS, IDC_PROGRESS, IDC_EXIT, IDC_REBOOT, IDC_MESSAGE, IDC_ACCEPT,
                 IDC_DECLINE, IDC_INSTALL}) {
    window_.moveControl(id, window_.controlRect(id).movedBy(-dx, 0));
  }
  const setupui::Rect frame = window_.windowRect();
  window_.resize(frame.width() - dx, frame.height());
}

void SetupDialog::layOutCompact() {
  for (int id : {IDC_AGREEMENT, IDC_ACCEPT, IDC_DECLINE}) {
    window_.show(id, false);
  }
  // Without an agreement there is nothing to accept, so Install is enabled at once.
  window_.enable(IDC_INSTALL, true);
  const setupui::Rect exit = window_.controlRect(IDC_EXIT);
  // Puts Install one button width plus 8 units left of Exit, on the same row.
  window_.moveControl(IDC_INSTALL, exit.movedBy(-(exit.width() + 8), 0));
  // The agreement box still has its rectangle while hidden, and its height is the vertical space
  // freed.
  const int dy = window_.controlRect(IDC_AGREEMENT).height();
  for (int id : {IDC_STATUS, IDC_PROGRESS, IDC_EXIT, IDC_REBOOT, IDC_MESSAGE, IDC_INSTALL}) {
    window_.moveControl(id, window_.controlRect(id).movedBy(0, -dy));
  }
  const setupui::Rect frame = window_.windowRect();
  window_.resize(frame.width(), frame.height() - dy);
  window_.centre();
  window_.setText(IDC_STATUS, text::load(text::kPressInstall));
  window_.show(IDC_STATUS, true);
}

bool SetupDialog::readInfFiles() {
  for (int i = 0; i < edition_.infCount; ++i) {
    auto record = std::make_unique<InfRecord>();
    // Each INF is read from the program folder, and parse errors are reported through this dialog
    // as the sink.
    if (!parseInf(environment_.resolve(kProgramFolder, edition_.infNames[i]), *record, *this)) {
      // Freezes the progress before ending the dialog, so no animation runs after the error box.
      progressFrozen_ = true;
      window_.end();
      return false;
    }
    // Keeps the largest version by plain string comparison.
    if (std::string(record->driverVersion) > highestVersion_) {
      highestVersion_ = record->driverVersion;
    }
    infRecords_.push_back(std::move(record));
  }
  return true;
}

void SetupDialog::onCommand(int controlId) {
  switch (controlId) {
  case IDC_ACCEPT:
  case IDC_DECLINE:
    // Install follows the Accept button's check state whichever of the two was clicked.
    window_.enable(IDC_INSTALL, window_.checked(IDC_ACCEPT));
    break;
  case IDC_INSTALL:
    installRun();
    break;
  case IDC_EXIT:
    exitRequested();
    break;
  case IDC_REBOOT:
    rebootRequested();
    break;
  default:
    break;
  }
}

void SetupDialog::onClose() { exitRequested(); }

void SetupDialog::exitRequested() {
  // Exit and Close are ignored while the worker runs, so the dialog cannot end under it.
  if (job_.jobRunning()) {
    return;
  }
  // Asks for confirmation only when setup has not finished and Decline is not checked; any answer
  // but Yes keeps the dialog open.
  if (!setupDone_ && !window_.checked(IDC_DECLINE) &&
      window_.messageBox(text::load(text::kExitQuestion), text::load(text::kCaption),
                         MB_YESNO | MB_ICONQUESTION, true) != IDYES) {
    return;
  }
  window_.end();
}

void SetupDialog::rebootRequested() {
  // The dialog is ended before the reboot is attempted; the warning on failure is still shown.
  window_.end();
  if (!reboot()) {
    showWarning(window_, text::load(text::kRebootFailed), false);
  }
}

void SetupDialog::installRun() {
  // Hides and disables the starting controls so that Install cannot start a second run.
  window_.show(IDC_ACCEPT, false);
  window_.show(IDC_DECLINE, false);
  window_.enable(IDC_INSTALL, false);
  window_.enable(IDC_EXIT, false);
  window_.setWaitCursor(true);

  // Returns once the worker has begun, so jobRunning reflects the worker before the animation
  // polls it.
  job_.startJob();
  window_.setProgressRange(IDC_PROGRESS, 0, 99);
  window_.show(IDC_PROGRESS, true);
  window_.show(IDC_STATUS, true);
  window_.show(IDC_INSTALL, false);
  window_.setText(IDC_STATUS, std::string());
  // Keeps the dialog's messages moving and the progress bar advancing until the job ends, pausing
  // while progressFrozen_ is set.
  animateUntilDone(window_, job_, progressFrozen_, 20);
  window_.show(IDC_PROGRESS, false);
  window_.show(IDC_STATUS, false);
  // Joins the finished worker and closes its handle before the results are read.
  job_.stopJob();
  window_.setWaitCursor(false);

  if (setupDone_) {
    window_.messageBox(text::load(text::kSetupSucceeded), text::load(text::kCaption),
                       MB_OK | MB_ICONINFORMATION, true);
  }
  window_.enable(IDC_EXIT, true);
  // After a failed run, only Exit is left enabled.
  if (!setupDone_) {
    return;
  }
  window_.show(IDC_INSTALL, false);
  window_.show(IDC_MESSAGE, true);
  // A required reboot turns Exit into the "later" choice and makes Reboot the default button.
  if (checks_.rebootNeeded) {
    window_.show(IDC_REBOOT, true);
    window_.setText(IDC_EXIT, text::load(text::kRebootLater));
    window_.setText(IDC_MESSAGE, text::load(text::kFinishedReboot));
    window_.setDefaultButton(IDC_REBOOT);
  } else {
    window_.setText(IDC_MESSAGE, text::load(text::kFinishedNoReboot));
    window_.setDefaultButton(IDC_EXIT);
  }
}

// Runs on the worker thread; device checks come before executeAll, so a failing check ends the
// dialog with nothing changed.
void SetupDialog::installSequence() {
  buildInstallList(environment_, edition_, programBaseName_);

  for (auto& record : infRecords_) {
    if (!checkInstalledDevices(*record, *this, checks_)) {
      progressFrozen_ = true;
      window_.end();
      return;
    }
  }

  // executeAll stops at the first failing operation; undoAll below then reverts only the
  // operations that were performed.
  setupDone_ = environment_.executeAll();
  if (setupDone_) {
    if (edition_.rebuildDatabase) {
      setStatus(text::load(text::kRebuildingDatabase));
      bool rebuilt = false;
      // A successful database rebuild forces the reboot prompt even when the device checks did not
      // ask for one.
      rebuildDriverDatabase(rebuilt);
      if (rebuilt) {
        checks_.rebootNeeded = true;
      }
    }
    setStatus(text::load(text::kRegisterUninstaller));
    registerUninstaller(environment_, edition_, programBaseName_);
    return;
  }
  // Freezes the progress before the warning so that the animation stays still while the box is
  // open and while undo runs.
  progressFrozen_ = true;
  showWarning(window_, text::load(text::kSetupFailed), false);
  environment_.undoAll();
  window_.end();
}

void SetupDialog::setStatus(const std::string& status) { window_.setText(IDC_STATUS, status); }

void SetupDialog::showError(const std::string& message) {
  // Passes the freeze flag so that the animation pauses while the box is open.
  showErrorPaused(window_, progressFrozen_, message);
}

bool SetupDialog::askYesNo(const std::string& question) {
  return window_.messageBox(question, text::load(text::kCaption), MB_YESNO | MB_ICONQUESTION, true) == IDYES;
}

// Every fatal error freezes the progress for good and shows a box owned by the dialog; the dialog
// is ended after the box.
void SetupDialog::fatalError(FatalError error, const std::string& path) {
  progressFrozen_ = true;
  switch (error) {
  case FatalError::ProcessingFailed:
    showWarning(window_, text::format(text::kProcessingError, path), true);
    break;
  case FatalError::CorruptFile:
    showWarning(window_, text::format(text::kCorruptFile, path), true);
    break;
  case FatalError::DriversNotRemoved:
    showWarning(window_, text::load(text::kDriversNotRemoved), true);
    break;
  }
  window_.end();
}

} // namespace setup
