#pragma once

// The uninstaller's dialog: asks once, removes the edition's files, registration and devices
// as one transaction on a worker thread, deletes the uninstall entry, and arranges for its own
// copy and the brand folder to go at the next start when no other edition needs them.
#include <setup/edition.h>
#include <setup/setup_environment.h>
#include <setup/setup_job.h>
#include <setup/status_sink.h>
#include <setup/ui/dialog_window.h>

#include <atomic>
#include <string>

namespace setup {

class UninstallDialog final : public setupui::DialogHandler, public StatusSink {
public:
  UninstallDialog(setupui::DialogWindow& window, const Directories& directories, std::string editionKey,
                  std::string programBaseName);
  ~UninstallDialog();

  bool run() { return window_.run(*this); }

  bool succeeded() const { return succeeded_; }
  bool rebootNeeded() const { return rebootNeeded_; }

  // DialogHandler.
  void onInitDialog() override;
  void onCommand(int controlId) override;
  void onClose() override;
  void onTimer(UINT_PTR timerId) override;

  // StatusSink.
  void setStatus(const std::string& text) override;
  void showError(const std::string& text) override;

private:
  class UninstallJob final : public SetupJob {
  public:
    explicit UninstallJob(UninstallDialog& dialog) : dialog_(dialog) {}
    ~UninstallJob() override { stopJob(); }

  protected:
    void run() override { dialog_.uninstallSequence(); }

  private:
    UninstallDialog& dialog_;
  };

  static constexpr UINT_PTR kStartTimer = 1;

  void uninstallSequence();
  void showResult();

  setupui::DialogWindow& window_;
  std::string editionKey_;
  std::string programBaseName_;
  EditionInfo edition_;
  SetupEnvironment environment_;
  bool succeeded_ = true;
  bool rebootNeeded_ = false;
  bool started_ = false;
  std::atomic<bool> progressFrozen_{false};
  UninstallJob job_{*this};
};

} // namespace setup
