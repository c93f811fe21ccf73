/*
 * Runs the dialogs' wait loop on the calling thread, stepping the progress bar and pumping
 * messages until the job stops, and shows warning boxes.
 */
#include <setup/job_progress.h>
#include <setup/resources/resource_ids.h>
#include <setup/texts.h>

namespace setup {

void animateUntilDone(setupui::DialogWindow& window, const SetupJob& job, const std::atomic<bool>& frozen,
                      DWORD stepMs) {
  for (int position = 0; job.jobRunning(); position = (position + 1) % 100) {
    if (!frozen) {
      window.setProgress(IDC_PROGRESS, position);
    }
    window.pumpMessages();
    Sleep(stepMs);
  }
}

int showWarning(setupui::DialogWindow& window, const std::string& message, bool owned) {
  return window.messageBox(message, text::load(text::kCaption), MB_OK | MB_ICONEXCLAMATION, owned);
}

void showErrorPaused(setupui::DialogWindow& window, std::atomic<bool>& frozen, const std::string& message) {
  // The earlier value is put back, so a box shown while the bar is already frozen leaves it
  // frozen.
  const bool wasFrozen = frozen.exchange(true);
  showWarning(window, message, false);
  frozen = wasFrozen;
}

} // namespace setup
