#pragma once

// What both dialogs do while their job runs: the progress animation with the messages kept
// flowing, and error boxes that pause it.
#include <setup/setup_job.h>
#include <setup/ui/dialog_window.h>

#include <atomic>
#include <string>

namespace setup {

// Moves the progress bar 0, 1, ..., 99, 0, ... one step each stepMs and dispatches the
// dialog's messages until the job has ended; the bar stands still while `frozen` is set.
void animateUntilDone(setupui::DialogWindow& window, const SetupJob& job, const std::atomic<bool>& frozen,
                      DWORD stepMs);
// A warning box with the program's caption, owned by the dialog or without owner.
int showWarning(setupui::DialogWindow& window, const std::string& text, bool owned);
// A warning box without owner; the progress pauses while it is open.
void showErrorPaused(setupui::DialogWindow& window, std::atomic<bool>& frozen, const std::string& text);

} // namespace setup
