#pragma once

// The installer's dialog: the licence agreement, the install run on a worker thread with its
// progress, and the end states with or without a reboot. Every change to the system is one
// transaction: when a step fails, everything done before it is undone.
#include <setup/edition.h>
#include <setup/inf_record.h>
#include <setup/installed_devices.h>
#include <setup/setup_environment.h>
#include <setup/setup_job.h>
#include <setup/status_sink.h>
#include <setup/ui/dialog_window.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace setup {

class SetupDialog final : public setupui::DialogHandler, public SetupDialogSink {
public:
  // `programBaseName` is the file name (without ".exe") of the program that copies itself.
  SetupDialog(setupui::DialogWindow& window, const Directories& directories, std::string programBaseName);
  ~SetupDialog();

  bool run() { return window_.run(*this); }

  // What a run ended with (tests and the program's exit code).
  bool setupDone() const { return setupDone_; }
  bool rebootNeeded() const { return checks_.rebootNeeded; }
  const std::string& highestVersion() const { return highestVersion_; }
  const EditionInfo& edition() const { return edition_; }

  // DialogHandler.
  void onInitDialog() override;
  void onCommand(int controlId) override;
  void onClose() override;
  void onTimer(UINT_PTR) override {}

  // StatusSink.
  void setStatus(const std::string& text) override;
  void showError(const std::string& text) override;
  bool askYesNo(const std::string& text) override;
  void fatalError(FatalError error, const std::string& path) override;

private:
  class InstallJob final : public SetupJob {
  public:
    explicit InstallJob(SetupDialog& dialog) : dialog_(dialog) {}
    ~InstallJob() override { stopJob(); }

  protected:
    void run() override { dialog_.installSequence(); }

  private:
    SetupDialog& dialog_;
  };

  std::string agreementText() const;
  void layOutWithoutPicture();
  void layOutCompact();
  bool readInfFiles();
  void installRun();
  void installSequence();
  void exitRequested();
  void rebootRequested();

  setupui::DialogWindow& window_;
  std::string programBaseName_;
  EditionInfo edition_;
  SetupEnvironment environment_;
  std::vector<std::unique_ptr<InfRecord>> infRecords_;
  std::string highestVersion_;
  DeviceCheckState checks_;
  bool setupDone_ = false;
  // Read by the dialog's animation while the worker changes it.
  std::atomic<bool> progressFrozen_{false};
  InstallJob job_{*this};
};

} // namespace setup
