/*
 * Drives the uninstaller's dialog. onInitDialog loads the edition and asks for confirmation; a 300
 * ms timer tick then starts the uninstall job, waits for it behind a progress animation and calls
 * showResult, which offers an exit button and, when needed, a reboot button. The job runs
 * uninstallSequence, which reports through setStatus and showError and sets succeeded_ and
 * rebootNeeded_. showResult reads those flags only after stopJob. A failed edition load or a "no"
 * answer ends the window straight from onInitDialog.
 */
#include <setup/installed_devices.h>
#include <setup/job_progress.h>
#include <setup/reboot.h>
#include <setup/removal_list.h>
#include <setup/resources/resource_ids.h>
#include <setup/texts.h>
#include <setup/uninstall_dialog.h>
#include <setup/uninstall_entry.h>

namespace setup {

UninstallDialog::UninstallDialog(setupui::DialogWindow& window, const Directories& directories,
                                 std::string editionKey, std::string baseName)
    : window_(window), editionKey_(std::move(editionKey)), programBaseName_(std::move(baseName)),
      environment_(*this, directories) {}

// Stops the job while every member it calls back into is still alive.
UninstallDialog::~UninstallDialog() { job_.stopJob(); }

void UninstallDialog::onInitDialog() {
  if (!loadEdition(environment_, editionKey_, edition_)) {
    window_.end();
    return;
  }
  if (window_.messageBox(text::format(text::kUninstallQuestion, edition_.displayName),
                         text::load(text::kCaption), MB_YESNO | MB_ICONQUESTION, true) != IDYES) {
    window_.end();
    return;
  }
  // Both result buttons stay disabled and hidden until showResult, so neither can be pressed
  // during removal.
  for (int id : {IDC_UNINSTALL_EXIT, IDC_REBOOT}) {
    window_.enable(id, false);
    window_.show(id, false);
  }
  window_.show(IDC_UNINSTALL_MESSAGE, false);
  window_.show(IDC_STATUS, false);
  window_.show(IDC_PROGRESS, true);
  // The work starts from a timer, not here, so the dialog is shown before the removal begins.
  window_.startTimer(kStartTimer, 300);
}

void UninstallDialog::onTimer(UINT_PTR timerId) {
  // started_ makes the removal run at most once, even if another tick is already queued.
  if (timerId != kStartTimer || started_) {
    return;
  }
  started_ = true;
  window_.stopTimer(kStartTimer);
  window_.setWaitCursor(true);
  job_.startJob();
  window_.setProgressRange(IDC_PROGRESS, 0, 99);
  window_.show(IDC_PROGRESS, true);
  window_.show(IDC_STATUS, true);
  animateUntilDone(window_, job_, progressFrozen_, 5);
  window_.show(IDC_PROGRESS, false);
  window_.show(IDC_STATUS, false);
  job_.stopJob();
  window_.setWaitCursor(false);
  showResult();
}

void UninstallDialog::showResult() {
  // The reboot choice appears only when removal succeeded and a restart is needed. Otherwise a
  // single Exit button shows the success or failure text.
  if (succeeded_ && rebootNeeded_) {
    window_.setText(IDC_UNINSTALL_MESSAGE, text::load(text::kRemovedReboot));
    window_.setText(IDC_UNINSTALL_EXIT, text::load(text::kRebootLater));
    window_.enable(IDC_UNINSTALL_EXIT, true);
    window_.show(IDC_UNINSTALL_EXIT, true);
    window_.setText(IDC_REBOOT, text::load(text::kRebootNow));
    window_.enable(IDC_REBOOT, true);
    window_.show(IDC_REBOOT, true);
    window_.setDefaultButton(IDC_REBOOT);
  } else {
    window_.setText(IDC_UNINSTALL_MESSAGE,
                    text::load(succeeded_ ? text::kRemovedNoReboot : text::kRemovalFailed));
    window_.setText(IDC_UNINSTALL_EXIT, text::load(text::kExit));
    window_.enable(IDC_UNINSTALL_EXIT, true);
    window_.show(IDC_UNINSTALL_EXIT, true);
    window_.setDefaultButton(IDC_UNINSTALL_EXIT);
  }
  window_.show(IDC_UNINSTALL_MESSAGE, true);
}

void UninstallDialog::onCommand(int controlId) {
  if (controlId == IDC_UNINSTALL_EXIT) {
    window_.end();
  } else if (controlId == IDC_REBOOT) {
    window_.end();
    // The window is ended first. If the reboot cannot be started, the warning is shown without an
    // owner, because the dialog is closing.
    if (!reboot()) {
      showWarning(window_, text::load(text::kRebootFailed), false);
    }
  }
}

void UninstallDialog::onClose() {
  // While the job runs, Escape and the close box are ignored.
  if (!job_.jobRunning()) {
    window_.end();
  }
}

void UninstallDialog::uninstallSequence() {
  bool ownPresent = false;
  const int count = countFamilyLibraries(environment_, edition_, ownPresent);
  // Shared parts go only when this edition's library is the only family library left (count 1 with
  // ownPresent). With two editions installed, count is 2 and the shared parts stay.
  const bool removeShared = count == 1 && ownPresent;
  buildRemovalList(environment_, edition_, removeShared);
  // On failure the recorded steps are undone and no devices are removed. On success a restart is
  // needed only if some device was actually removed.
  succeeded_ = environment_.executeAll();
  if (succeeded_) {
    bool removedAny = false;
    bool allRemoved = true;
    if (removeShared) {
      setStatus(text::load(text::kRemovingMmeAdapter));
      removeInterfaceDevices(kSharedAdapterClass, removedAny, allRemoved);
    }
    setStatus(text::load(text::kRemovingUsbDriver));
    removeInterfaceDevices(edition_.interfaceClass, removedAny, allRemoved);
    removeInterfaceDevices(edition_.secondInterfaceClass, removedAny, allRemoved);
    if (removedAny) {
      rebootNeeded_ = true;
    }
  } else {
    environment_.undoAll();
  }
  // The uninstall entry is deleted whether or not removal succeeded.
  deleteUninstallEntry(edition_);
  // When no edition remains, the program's copy is queued for deletion at the next restart. Only
  // if that succeeds is the brand folder queued too, after it, because a folder can be removed at
  // restart only once it is empty.
  if (succeeded_ && (removeShared || count == 0)) {
    rebootNeeded_ = true;
    const std::string copy = environment_.resolve(kBrandFolder, programBaseName_ + ".exe");
    if (MoveFileExA(copy.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
      MoveFileExA(environment_.dirPath(kBrandFolder).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
  }
}

void UninstallDialog::setStatus(const std::string& status) { window_.setText(IDC_STATUS, status); }

void UninstallDialog::showError(const std::string& message) {
  showErrorPaused(window_, progressFrozen_, message);
}

} // namespace setup
