// The installer's and the uninstaller's dialogs through the console front end on the
// emulated system: what the user sees and chooses, what ends up on the system.
#include <devsim/include/devsim.h>
#include <setup/installed_devices.h>
#include <setup/resources/resource_ids.h>
#include <setup/setup_dialog.h>
#include <setup/texts.h>
#include <setup/ui/console_dialog.h>
#include <setup/uninstall_dialog.h>
#include <winapi/include/emu/kxemu.h>
#include <winapi/include/emu/user32_control.h>

#include "support/setup_system.h"
#include "support/system_snapshot.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using setup::text::load;
using setuptest::fileExists;
using setuptest::writeFile;
using setupui::ConsoleDialogWindow;

// Runs the installer's and the uninstaller's dialogs on the emulated system and checks what the
// user would see and what is left on it. Each run builds a console dialog window from the dialog
// template, feeds it a script of choices and queues the message box answers in kxemu, then runs
// the setup or uninstall dialog to its end. The fixture keeps the window after the run so a test
// can read its final caption, texts, layout and buttons. Message box records, registry values,
// files, plugged devices and whole-system snapshots are compared against the expected state.
struct DialogRun {
  bool finished = false; // the dialog ended itself (not the front end for want of input)
  std::string output;
};

class Dialogs : public setuptest::SetupSystem {
protected:
  // The base setup runs first, then the recorded message boxes and the simulated devices are
  // cleared, so each test starts with no boxes and no plugged devices.
  void SetUp() override {
    SetupSystem::SetUp();
    kxemu::resetMessageBoxes();
    devsim::reset();
  }
  // Teardown runs in the reverse order of setup: devices are cleared before the base system is
  // taken down.
  void TearDown() override {
    devsim::reset();
    SetupSystem::TearDown();
  }

  // The system's devices (present or not) whose instance id begins so.
  static int devicesLike(const std::string& prefix) {
    // DIGCF_ALLCLASSES without DIGCF_PRESENT lists devices of every class, plugged or not, so
    // devices the setup removed no longer count but unplugged ones still do.
    const HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
    int count = 0;
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    // The loop ends at the first index SetupDiEnumDeviceInfo cannot fill, which is past the last
    // device.
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
      char id[1024] = {};
      // idsMatch compares on the shorter length, ignoring case, so "USB\\VID_2F1C" counts every
      // instance id that begins with it. An id that does not fit the 1024-byte buffer is not
      // counted.
      if (SetupDiGetDeviceInstanceIdA(set, &data, id, sizeof id, nullptr) && setup::idsMatch(id, prefix)) {
        ++count;
      }
    }
    SetupDiDestroyDeviceInfoList(set);
    return count;
  }

  // Only whether the class key under DeviceClasses can be opened is checked. Its values and
  // subkeys are not read.
  static bool deviceClassKey(const char* guid) {
    HKEY key = nullptr;
    const std::string path = std::string("SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\") + guid;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &key) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }

  // The template must exist, because its lookup result is dereferenced. The script input hands out
  // the choices in order, and everything the console front end prints goes to out_.
  std::unique_ptr<ConsoleDialogWindow> window(int templateId, std::vector<std::string> choices) {
    return std::make_unique<ConsoleDialogWindow>(*setupui::findDialogTemplate(templateId),
                                                 std::make_unique<setupui::ScriptInput>(std::move(choices)),
                                                 out_);
  }

  // Runs the setup dialog with the choices and the message box answers.
  DialogRun runSetup(std::vector<std::string> choices, std::vector<int> answers = {}) {
    // Answers are queued before the dialog is built, because the dialog may show a box (a missing
    // Setup.id, a corrupt INF) before it reads any choice.
    kxemu::setMessageBoxAnswers(answers);
    // The window is stored in the fixture rather than kept local, so the test can inspect its end
    // state after the dialog object is gone.
    setupWindow_ = window(IDD_SETUP, std::move(choices));
    setup::SetupDialog dialog(*setupWindow_, directories(), "setup");
    DialogRun run;
    run.finished = dialog.run();
    // The dialog lives only inside this call, so its result is copied out while it still exists.
    setupDone_ = dialog.setupDone();
    run.output = out_.str();
    // Clearing the stream makes each run's output hold only that run's lines. This is why a test
    // can search the second run's output for a text the first run also printed.
    out_.str({});
    return run;
  }

  DialogRun runUninstaller(std::vector<std::string> choices, std::vector<int> answers,
                           const char* key = "CORVANTA") {
    kxemu::setMessageBoxAnswers(answers);
    uninstallWindow_ = window(IDD_UNINSTALL, std::move(choices));
    // The key selects the edition to remove. An unknown key such as "NOSUCH" makes the dialog end
    // with an error box.
    setup::UninstallDialog dialog(*uninstallWindow_, directories(), key, "setup");
    DialogRun run;
    run.finished = dialog.run();
    run.output = out_.str();
    out_.str({});
    return run;
  }

  // Used as the first step of the uninstall tests. An ASSERT failure here returns only from this
  // helper, so the calling test goes on.
  void install() {
    layOutPackage();
    ASSERT_TRUE(runSetup({"accept", "install", "exit"}, {IDOK}).finished);
    ASSERT_TRUE(setupDone_);
    // Clearing the records after the install means boxes() in the uninstall tests sees only the
    // uninstaller's boxes.
    kxemu::resetMessageBoxes();
  }

  // The texts of the message boxes shown so far.
  static std::vector<std::string> boxes() {
    // Texts come back in the order the boxes were shown. A box with any caption other than
    // "ferrowave Setup" adds a test failure but is still listed.
    std::vector<std::string> texts;
    for (const auto& record : kxemu::messageBoxRecords()) {
      EXPECT_EQ(record.caption, "ferrowave Setup");
      texts.push_back(record.text);
    }
    return texts;
  }

  static std::string uninstallValue(const char* name) {
    HKEY key = nullptr;
    // "<no entry>" is returned when the whole uninstall key is missing, so that case can be told
    // apart from a value that is missing or empty.
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE,
                    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ferrowaveCORVANTA",
                    &key) != ERROR_SUCCESS) {
      return "<no entry>";
    }
    char value[1024] = {};
    // One byte is held back from the zeroed buffer, so a value that fills the buffer still ends
    // with a terminator.
    DWORD size = sizeof value - 1;
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return value;
  }

  // The value is a list of strings, each ending in a nul, with one more nul closing the list. A
  // deletion is a source path followed by an empty target.
  static std::string pendingRenames() {
    HKEY key = nullptr;
    std::string value(4096, '\0');
    DWORD size = static_cast<DWORD>(value.size());
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", &key) ==
        ERROR_SUCCESS) {
      if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                           reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS) {
        size = 0;
      }
      RegCloseKey(key);
    }
    // When the value does not exist, size was set to 0, so the result is empty.
    value.resize(size);
    // Turning the nuls into '|' makes the list comparable as one string. For example, two
    // deletions "a" and "b" read as "a||b|||": each path, its empty target, and the closing nul.
    for (char& c : value) {
      c = c == '\0' ? '|' : c;
    }
    return value;
  }

  // The one output stream shared by both kinds of window. It is emptied after each run.
  std::ostringstream out_;
  std::unique_ptr<ConsoleDialogWindow> setupWindow_;
  std::unique_ptr<ConsoleDialogWindow> uninstallWindow_;
  // Only runSetup sets this; an uninstaller run leaves it as it was.
  bool setupDone_ = false;
};

TEST_F(Dialogs, InstallStaysDisabledUntilTheAgreementIsAccepted) {
  layOutPackage();
  // "install" is the only choice and it is refused, so the script runs out and the front end ends
  // the run: finished is false.
  DialogRun run = runSetup({"install"});
  EXPECT_FALSE(run.finished);
  EXPECT_NE(run.output.find("cannot choose 'install': Install is disabled"), std::string::npos) << run.output;
  // Declining after accepting disables Install again, so the third choice is refused as well.
  run = runSetup({"accept", "decline", "install"});
  EXPECT_FALSE(run.finished);
  EXPECT_NE(run.output.find("cannot choose 'install': Install is disabled"), std::string::npos) << run.output;
  EXPECT_FALSE(setupDone_);
  // No INF file was copied, so the refused choices changed nothing on the system.
  EXPECT_FALSE(fileExists(directories().inf + "\\corvanta.inf"));
}

TEST_F(Dialogs, ShowsTheAgreementPictureAndVersion) {
  layOutPackage();
  const DialogRun run = runSetup({"decline", "exit"});
  EXPECT_TRUE(run.finished);
  // The caption is the product name followed by the highest DriverVer version found in the
  // package's INF files (see the caption version test below).
  EXPECT_EQ(setupWindow_->caption(), "ferrowave Setup 3.2.17.0");
  EXPECT_EQ(setupWindow_->iconId(), IDI_SETUP);
  EXPECT_TRUE(setupWindow_->visible(IDC_PICTURE));
  EXPECT_EQ(setupWindow_->pictureId(IDC_PICTURE), IDB_EDITION);
  const std::string agreement = setupWindow_->text(IDC_AGREEMENT);
  EXPECT_EQ(agreement.rfind("License Agreement\r\n\r\n1. Licence. ferrowave grants you", 0), 0u) << agreement;
  EXPECT_NE(agreement.find("\r\n\r\n3. No warranty."), std::string::npos);
  EXPECT_EQ(agreement.find("4. Other brands."), std::string::npos); // only the universal edition's
  // Before installing, the reboot button, the final message, the progress bar and the status line
  // are all hidden.
  for (int hidden : {IDC_REBOOT, IDC_MESSAGE, IDC_PROGRESS, IDC_STATUS}) {
    EXPECT_FALSE(setupWindow_->visible(hidden)) << hidden;
  }
  // 1003 was chosen: Exit closes without asking.
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Dialogs, TheUniversalEditionShowsTheExtendedAgreement) {
  layOutPackage();
  // The edition comes from Setup.id. The copy puts a kxusbwdm.inf into the package next to the
  // other INF files.
  writeFile(package() + "\\Setup.id", "UNIVERSAL");
  ASSERT_TRUE(
      CopyFileA((package() + "\\corvanta.inf").c_str(), (package() + "\\kxusbwdm.inf").c_str(), FALSE));
  runSetup({"decline", "exit"});
  const std::string agreement = setupWindow_->text(IDC_AGREEMENT);
  EXPECT_NE(agreement.find("these terms.\r\n\r\n4. Other brands."), std::string::npos) << agreement;
  // The extended agreement ends with a blank line, that is, two CR LF pairs.
  EXPECT_EQ(agreement.substr(agreement.size() - 4), "\r\n\r\n");
}

TEST_F(Dialogs, ExitBeforeInstallingAsksFirst) {
  layOutPackage();
  // The first Exit is answered No and the dialog stays open. The second is answered Yes and the
  // dialog ends, so the same question is shown twice.
  const DialogRun run = runSetup({"exit", "exit"}, {IDNO, IDYES});
  EXPECT_TRUE(run.finished);
  const auto texts = boxes();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Setup is not finished. Exit Setup now ?");
  EXPECT_EQ(texts[1], "Setup is not finished. Exit Setup now ?");
  EXPECT_EQ(kxemu::messageBoxRecords()[0].type & MB_ICONMASK, MB_ICONQUESTION);
  EXPECT_EQ(kxemu::messageBoxRecords()[0].answer, IDNO);
}

TEST_F(Dialogs, TheCaptionCarriesTheHighestVersionByteWise) {
  layOutPackage();
  const std::string corvanta = setuptest::readFile(package() + "\\corvanta.inf");
  const std::string adapter = setuptest::readFile(package() + "\\kxusbmm3.inf");
  // Replaces everything from "DriverVer=" up to the newline, keeping the newline itself, with a
  // fixed date and the given version.
  auto withVersion = [](std::string text, const std::string& version) {
    const auto start = text.find("DriverVer=");
    return text.replace(start, text.find('\n', start) - start, "DriverVer=01/01/2003," + version);
  };
  writeFile(package() + "\\corvanta.inf", withVersion(corvanta, "5.1.2600.0"));
  writeFile(package() + "\\kxusbmm3.inf", withVersion(adapter, "5.10.0.0"));
  runSetup({"decline", "exit"});
  EXPECT_EQ(setupWindow_->caption(), "ferrowave Setup 5.10.0.0");
}

TEST_F(Dialogs, CompactModeWithoutAgreementOrPicture) {
  layOutPackage();
  writeFile(package() + "\\Setup.id", "HOLLIS");
  ASSERT_TRUE(CopyFileA((package() + "\\corvanta.inf").c_str(), (package() + "\\holusb.inf").c_str(), FALSE));
  // The layout as the template has it.
  auto plain = window(IDD_SETUP, {});
  const setupui::Rect frame = plain->windowRect();
  const setupui::Rect picture = plain->controlRect(IDC_PICTURE);
  const setupui::Rect agreement = plain->controlRect(IDC_AGREEMENT);
  const setupui::Rect exit = plain->controlRect(IDC_EXIT);
  const setupui::Rect status = plain->controlRect(IDC_STATUS);

  // Exit before installing asks for confirmation; IDYES ends the dialog at once.
  runSetup({"exit"}, {IDYES});
  // The compact layout takes out the picture's width plus 8 and the agreement's height. Exit and
  // the status line move left and up by these, and the frame shrinks by them.
  const int dx = picture.width() + 8;
  const int dy = agreement.height();
  for (int hidden : {IDC_AGREEMENT, IDC_ACCEPT, IDC_DECLINE, IDC_PICTURE}) {
    EXPECT_FALSE(setupWindow_->visible(hidden)) << hidden;
  }
  EXPECT_TRUE(setupWindow_->enabled(IDC_INSTALL));
  EXPECT_TRUE(setupWindow_->visible(IDC_STATUS));
  EXPECT_EQ(setupWindow_->text(IDC_STATUS),
            "Press <Install> to start setup, or press <Exit> to quit installation.");
  const setupui::Rect movedExit = exit.movedBy(-dx, -dy);
  EXPECT_EQ(setupWindow_->controlRect(IDC_EXIT), movedExit);
  // Install sits one Exit width plus 8 to the left of the moved Exit button.
  EXPECT_EQ(setupWindow_->controlRect(IDC_INSTALL), movedExit.movedBy(-(exit.width() + 8), 0));
  EXPECT_EQ(setupWindow_->controlRect(IDC_STATUS), status.movedBy(-dx, -dy));
  EXPECT_EQ(setupWindow_->windowRect().width(), frame.width() - dx);
  EXPECT_EQ(setupWindow_->windowRect().height(), frame.height() - dy);
  EXPECT_GT(setupWindow_->windowRect().left, 0); // centred
}

TEST_F(Dialogs, AMissingSetupIdEndsBeforeTheDialogShows) {
  // No package is laid out, so Setup.id is missing and no choices are needed.
  const DialogRun run = runSetup({});
  EXPECT_TRUE(run.finished);
  // The console front end prints "==" only once the dialog is shown, so its absence shows the
  // check came first.
  EXPECT_EQ(run.output.find("=="), std::string::npos) << run.output; // the dialog never showed
  EXPECT_NE(
      run.output.find("message box (warning) \"ferrowave Setup\": Setup is missing the file <Setup.id>."),
      std::string::npos)
      << run.output;
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], "Setup is missing the file <Setup.id>. Unzip the Setup again and restart it.");
  const auto record = kxemu::messageBoxRecords()[0];
  EXPECT_EQ(record.type & MB_ICONMASK, MB_ICONEXCLAMATION);
  // The box has no owner because no dialog window existed yet.
  EXPECT_EQ(record.owner, nullptr);
}

TEST_F(Dialogs, ACorruptInfEndsTheDialog) {
  layOutPackage();
  std::string text = setuptest::readFile(package() + "\\kxusbmm3.inf");
  std::string models;
  // The 101 extra model lines go in just before the [MmeAdapter.Install] section. With them, the
  // INF is reported as corrupt.
  for (int i = 0; i < 101; ++i) {
    models += "%MmeAdapter.DeviceDesc%=MmeAdapter.Install,KXUSB\\MMEADAPTER" + std::to_string(i) + "\n";
  }
  text.insert(text.find("[MmeAdapter.Install]"), models);
  writeFile(package() + "\\kxusbmm3.inf", text);
  const DialogRun run = runSetup({});
  EXPECT_TRUE(run.finished);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], "The file " + package() +
                            "\\kxusbmm3.inf seems to be corrupt. Unpack the Setup again "
                            "and restart.");
  // Unlike the Setup.id case, the dialog window already exists here and owns the box.
  EXPECT_NE(kxemu::messageBoxRecords()[0].owner, nullptr);
}

TEST_F(Dialogs, InstallsAndRegistersTheUninstaller) {
  layOutPackage();
  // The only box is the success message, answered IDOK.
  const DialogRun run = runSetup({"accept", "install", "exit"}, {IDOK});
  EXPECT_TRUE(run.finished) << run.output;
  EXPECT_TRUE(setupDone_);
  for (const std::string& file :
       {directories().inf + "\\corvanta.inf", directories().inf + "\\kxusbmm3.inf",
        directories().drivers + "\\corvanta.sys", directories().drivers + "\\kxusbmm3.sys",
        directories().brand + "\\corvanta.dll", directories().brand + "\\setup.exe"}) {
    EXPECT_TRUE(fileExists(file)) << file;
  }
  EXPECT_EQ(uninstallValue("DisplayName"), "Qel - Corvanta drivers");
  // The uninstall command carries the edition key after /i and the entry name after /r, in the
  // form the command line tests parse.
  EXPECT_EQ(uninstallValue("UninstallString"),
            "C:\\WINDOWS\\ferrowave\\setup.exe /u /iCORVANTA /rferrowaveCORVANTA");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], load(setup::text::kSetupSucceeded));
  EXPECT_EQ(kxemu::messageBoxRecords()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
  // The end state: the message, and Exit or Reboot now as the default button.
  EXPECT_TRUE(setupWindow_->visible(IDC_MESSAGE));
  EXPECT_FALSE(setupWindow_->visible(IDC_INSTALL));
  EXPECT_FALSE(setupWindow_->visible(IDC_PROGRESS));
  EXPECT_FALSE(setupWindow_->waitCursor());
  // Which end state appears depends on whether the system asks for a reboot, so both branches are
  // accepted.
  if (setupWindow_->visible(IDC_REBOOT)) {
    EXPECT_EQ(setupWindow_->text(IDC_MESSAGE), load(setup::text::kFinishedReboot));
    EXPECT_EQ(setupWindow_->text(IDC_EXIT), "Reboot later");
    EXPECT_EQ(setupWindow_->defaultButton(), IDC_REBOOT);
  } else {
    EXPECT_EQ(setupWindow_->text(IDC_MESSAGE), load(setup::text::kFinishedNoReboot));
    EXPECT_EQ(setupWindow_->defaultButton(), IDC_EXIT);
  }
  EXPECT_NE(run.output.find("status: Register Uninstaller."), std::string::npos) << run.output;
}

TEST_F(Dialogs, AFailureInTheLastCopyLeavesNothingBehind) {
  layOutPackage();
  // setup.exe is the file copied last. Without it the install fails after everything else was
  // already done.
  DeleteFileA((package() + "\\setup.exe").c_str());
  // A system with another ASIO driver: the ASIO drivers' common key is there already (the
  // driver's unregistration leaves that key, so a first one would remain).
  HKEY other = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO\\Another driver", &other), ERROR_SUCCESS);
  RegCloseKey(other);
  // The snapshot is taken after the ASIO key is created, so only the setup's own changes can
  // differ.
  const setuptest::Snapshot before = setuptest::takeSnapshot(base());
  const DialogRun run = runSetup({"accept", "install"});
  EXPECT_TRUE(run.finished) << run.output;
  EXPECT_FALSE(setupDone_);
  const auto texts = boxes();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "The file " + package() + "\\setup.exe does not exist.");
  EXPECT_EQ(texts[1], "An error occured during setup.\nSetup will undo all operation and exit.");
  for (const auto& record : kxemu::messageBoxRecords()) {
    EXPECT_EQ(record.owner, nullptr);
    EXPECT_EQ(record.type & MB_ICONMASK, MB_ICONEXCLAMATION);
  }
  // Each difference between the two snapshots is a change the rollback left behind, and each one
  // fails the test.
  for (const std::string& line : setuptest::differences(before, setuptest::takeSnapshot(base()))) {
    ADD_FAILURE() << line;
  }
}

TEST_F(Dialogs, UninstallsTheLastEditionAndItsOwnCopyAtTheNextStart) {
  install();
  // "exit" is the single choice made after the removal ends; the question before it is answered
  // Yes.
  const DialogRun run = runUninstaller({"exit"}, {IDYES});
  EXPECT_TRUE(run.finished) << run.output;
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], "This program will remove the Qel - Corvanta drivers from your system. Files will be "
                        "deleted and entries in the registry will be removed. Do you want to continue ?");
  for (const std::string& file :
       {directories().inf + "\\corvanta.inf", directories().inf + "\\kxusbmm3.inf",
        directories().drivers + "\\corvanta.sys", directories().drivers + "\\kxusbmm3.sys",
        directories().brand + "\\corvanta.dll"}) {
    EXPECT_FALSE(fileExists(file)) << file;
  }
  EXPECT_EQ(uninstallValue("DisplayName"), "<no entry>");
  EXPECT_EQ(uninstallWindow_->text(IDC_UNINSTALL_MESSAGE), load(setup::text::kRemovedReboot));
  EXPECT_EQ(uninstallWindow_->text(IDC_UNINSTALL_EXIT), "Reboot later");
  EXPECT_EQ(uninstallWindow_->text(IDC_REBOOT), "Reboot now");
  EXPECT_EQ(uninstallWindow_->defaultButton(), IDC_REBOOT);
  // The running uninstaller's copy, then the brand folder, at the next start.
  EXPECT_EQ(pendingRenames(), "\\??\\C:\\WINDOWS\\ferrowave\\setup.exe||\\??\\C:\\WINDOWS\\ferrowave|||");
  EXPECT_TRUE(fileExists(directories().brand + "\\setup.exe"));
  // The simulated restart carries out the pending deletions, which removes the folder.
  kxemu::simulateReboot();
  EXPECT_FALSE(setuptest::folderExists(directories().brand));
}

TEST_F(Dialogs, RebootNowStartsARestart) {
  install();
  runUninstaller({"reboot"}, {IDYES});
  EXPECT_TRUE(kxemu::rebootRequested());
  // The single box is the removal question, so starting the restart raised no error box.
  EXPECT_TRUE(boxes().size() == 1u); // no "Initiate reboot failed"
}

TEST_F(Dialogs, WithTwoEditionsTheSharedFilesStay) {
  install();
  // A second edition's library in the brand folder marks the files the editions share as still
  // needed.
  writeFile(directories().brand + "\\kxusbwdm.dll", "the universal edition's library");
  const DialogRun run = runUninstaller({"exit"}, {IDYES});
  EXPECT_TRUE(run.finished) << run.output;
  EXPECT_FALSE(fileExists(directories().drivers + "\\corvanta.sys"));
  EXPECT_TRUE(fileExists(directories().drivers + "\\kxusbmm3.sys"));
  EXPECT_TRUE(fileExists(directories().inf + "\\kxusbmm3.inf"));
  EXPECT_TRUE(fileExists(directories().brand + "\\setup.exe"));
  // setup.exe stays for the other edition, so nothing is queued for the next start and no reboot
  // is offered.
  EXPECT_EQ(pendingRenames(), "");
  EXPECT_EQ(run.output.find("removing MME Adapter..."), std::string::npos);
  EXPECT_EQ(uninstallWindow_->text(IDC_UNINSTALL_MESSAGE), load(setup::text::kRemovedNoReboot));
  EXPECT_EQ(uninstallWindow_->text(IDC_UNINSTALL_EXIT), "Exit");
  EXPECT_FALSE(uninstallWindow_->visible(IDC_REBOOT));
}

TEST_F(Dialogs, AnsweringNoToTheUninstallerChangesNothing) {
  install();
  const setuptest::Snapshot before = setuptest::takeSnapshot(base());
  // With No the dialog ends by itself, so no choices are needed and finished is true.
  const DialogRun run = runUninstaller({}, {IDNO});
  EXPECT_TRUE(run.finished);
  for (const std::string& line : setuptest::differences(before, setuptest::takeSnapshot(base()))) {
    ADD_FAILURE() << line;
  }
}

TEST_F(Dialogs, AFailedRemovalKeepsTheFilesButNotTheEntry) {
  install();
  const std::string driver = directories().drivers + "\\corvanta.sys";
  // The handle shares reading only, so deleting the driver file fails while it is open. It is
  // closed only after the run.
  const HANDLE held = CreateFileA(driver.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const DialogRun run = runUninstaller({"exit"}, {IDYES});
  CloseHandle(held);
  EXPECT_TRUE(run.finished) << run.output;
  const auto texts = boxes();
  ASSERT_EQ(texts.size(), 2u);
  // The first box is the removal question; the second reports the file in use.
  EXPECT_EQ(texts[1], "The file " + driver + " is currently used by another application.");
  EXPECT_EQ(uninstallWindow_->text(IDC_UNINSTALL_MESSAGE), load(setup::text::kRemovalFailed));
  for (const std::string& file :
       {driver, directories().inf + "\\corvanta.inf", directories().brand + "\\corvanta.dll"}) {
    EXPECT_TRUE(fileExists(file)) << file;
  }
  // The uninstall entry is removed even though the files stay, and nothing is queued for the next
  // start.
  EXPECT_EQ(uninstallValue("DisplayName"), "<no entry>");
  EXPECT_EQ(pendingRenames(), "");
}

TEST_F(Dialogs, InstalledDevicesOfTheModelsAreRemovedAfterAsking) {
  layOutPackage();
  devsim::plug("orin-unit4");
  devsim::plug("pyxis-2");
  // Two of the three devices have the VID_2F1C vendor id; the generic one has VID_4E11.
  devsim::plug("generic"); // not a model of the INF files: it stays
  ASSERT_EQ(devicesLike("USB\\VID_2F1C"), 2);
  // IDYES answers the question about removing the installed devices, and IDOK answers the success
  // box.
  const DialogRun run = runSetup({"accept", "install", "exit"}, {IDYES, IDOK});
  EXPECT_TRUE(run.finished) << run.output;
  EXPECT_TRUE(setupDone_);
  const auto texts = boxes();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], load(setup::text::kDriversInstalled));
  // This question has an owner, the setup dialog.
  EXPECT_NE(kxemu::messageBoxRecords()[0].owner, nullptr);
  EXPECT_EQ(devicesLike("USB\\VID_2F1C"), 0);
  EXPECT_EQ(devicesLike("USB\\VID_4E11"), 1);
  EXPECT_EQ(setupWindow_->text(IDC_MESSAGE), load(setup::text::kFinishedReboot));
}

TEST_F(Dialogs, AnsweringNoToTheRemovalEndsSetupWithoutChanges) {
  layOutPackage();
  devsim::plug("orin-unit4");
  const setuptest::Snapshot before = setuptest::takeSnapshot(base());
  // IDNO refuses the device removal, and setup ends before copying anything.
  const DialogRun run = runSetup({"accept", "install"}, {IDNO});
  EXPECT_TRUE(run.finished) << run.output;
  EXPECT_FALSE(setupDone_);
  ASSERT_EQ(boxes().size(), 1u); // the question, and no further message
  EXPECT_EQ(devicesLike("USB\\VID_2F1C&PID_0110"), 1);
  for (const std::string& line : setuptest::differences(before, setuptest::takeSnapshot(base()))) {
    ADD_FAILURE() << line;
  }
}

TEST_F(Dialogs, UninstallRemovesTheEditionsDevicesAndTheirClassKey) {
  install();
  // The generic VID_4E11 device, which the setup left in place, is plugged in after the install.
  devsim::plug("generic");
  ASSERT_TRUE(deviceClassKey("{a7d2f4c8-1e36-4b5a-9c07-6f2e8b4d3c19}"));
  const DialogRun run = runUninstaller({"exit"}, {IDYES});
  EXPECT_TRUE(run.finished) << run.output;
  // The last status line is always seen (earlier ones may come before the line is shown).
  EXPECT_NE(run.output.find("status: removing USB Driver..."), std::string::npos) << run.output;
  EXPECT_EQ(devicesLike("USB\\VID_4E11"), 0);
  // Besides the device, its class key under DeviceClasses is gone.
  EXPECT_FALSE(deviceClassKey("{a7d2f4c8-1e36-4b5a-9c07-6f2e8b4d3c19}"));
  EXPECT_EQ(uninstallWindow_->text(IDC_UNINSTALL_MESSAGE), load(setup::text::kRemovedReboot));
}

TEST_F(Dialogs, TheUninstallerRefusesAnUnknownEdition) {
  // No install and no choices: the unknown key alone ends the uninstaller with a single box.
  const DialogRun run = runUninstaller({}, {}, "NOSUCH");
  EXPECT_TRUE(run.finished);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], load(setup::text::kSetupIdCorrupted));
}

} // namespace
