#include "panel_player.h"

#include <winapi/include/emu/input_script.h>

#include <chrono>

namespace {

constexpr DWORD kIdleTimeoutMs = 20000;
constexpr auto kDialogTimeout = std::chrono::seconds(20);

} // namespace

PanelPlayer::PanelPlayer(const PanelPlan& plan, HWND hostWindow, UINT done,
                         const std::atomic<bool>& panelReturned)
    : plan_(plan), hostWindow_(hostWindow), done_(done), panelReturned_(panelReturned),
      thread_([this] { play(); }) {}

PanelPlayer::~PanelPlayer() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

const PanelPlayed& PanelPlayer::result() {
  if (thread_.joinable()) {
    thread_.join();
  }
  return played_;
}

// The active window of the host's thread other than the host's own: the dialog, once it is
// shown; none when controlPanel returned without one.
HWND PanelPlayer::waitForDialog() const {
  const DWORD hostThread = GetWindowThreadProcessId(hostWindow_, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + kDialogTimeout;
  while (!panelReturned_ && std::chrono::steady_clock::now() < deadline) {
    const HWND active = kxemu::inputState().active;
    if (active != nullptr && active != hostWindow_ &&
        GetWindowThreadProcessId(active, nullptr) == hostThread &&
        kxemu::waitForInputIdle(hostThread, kIdleTimeoutMs)) {
      return active;
    }
    Sleep(5);
  }
  return nullptr;
}

bool PanelPlayer::picturePages(HWND dialog) {
  const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
  const int count = static_cast<int>(plan_.pages.size());
  for (const PanelPage& page : plan_.pages) {
    if (!page.enabled) {
      continue;
    }
    const TabPoint at = tabPoint(page, count);
    kxemu::click(dialog, POINT{at.x, at.y});
    kxemu::waitForInputIdle(thread, kIdleTimeoutMs);
    const std::string path = plan_.pngPrefix + "-" + page.name + ".png";
    if (!kxemu::writePicture(kxemu::windowPicture(dialog, true), path)) {
      played_.error = "cannot write the picture " + path;
      return false;
    }
    played_.pictures.push_back(path);
  }
  // A script starts where a user does: on the first page.
  const TabPoint first = tabPoint(plan_.pages.front(), count);
  kxemu::click(dialog, POINT{first.x, first.y});
  kxemu::waitForInputIdle(thread, kIdleTimeoutMs);
  return true;
}

// The pictures of the snapshot steps that ran.
void PanelPlayer::notePictures(const kxemu::InputScriptResult& run) {
  const std::vector<kxemu::InputStep>& steps = plan_.steps;
  for (std::size_t i = 0; i < steps.size() && static_cast<int>(i) < run.stepsRun; ++i) {
    if (steps[i].kind == kxemu::InputStep::Kind::Snapshot) {
      played_.pictures.push_back(steps[i].text);
    }
  }
}

void PanelPlayer::play() {
  const HWND dialog = waitForDialog();
  if (dialog == nullptr) {
    played_.ok = panelReturned_;
    played_.error = panelReturned_ ? "" : "the control panel did not appear";
  } else if (!plan_.pngPrefix.empty() && !picturePages(dialog)) {
    played_.ok = false;
  } else if (!plan_.script.empty()) {
    const kxemu::InputScriptResult run = kxemu::runInputScript(plan_.script, dialog, {});
    if (!run.ok) {
      played_.ok = false;
      played_.error = run.error.message;
      played_.line = run.error.line;
    }
    notePictures(run);
  } else {
    // Nothing to do in it: closed with its OK button, which Escape presses.
    kxemu::tapKey(VK_ESCAPE);
  }
  // A dialog still open (a script that did not close it, or one that failed) is closed
  // through its window, so that the host's call returns.
  if (dialog != nullptr && IsWindow(dialog) && IsWindowVisible(dialog) && !panelReturned_) {
    kxemu::waitForInputIdle(GetWindowThreadProcessId(dialog, nullptr), kIdleTimeoutMs);
    if (IsWindow(dialog) && !panelReturned_) {
      played_.closedByTool = played_.ok;
      PostMessageA(dialog, WM_CLOSE, 0, 0);
    }
  }
  PostMessageA(hostWindow_, done_, 0, 0);
}
