/*
 * Runs parsed input scripts against a window. runInputScript parses the text and picks the target
 * window, waiting for a foreground window when none is given. Before each step it checks that the
 * window still exists and that its thread has gone idle, then runs the step through runStep.
 * runStep maps each step kind onto the injection calls, sleeps, posts WM_CLOSE or writes a
 * snapshot. The first failure records the step's line and reason, and stepsRun counts the steps
 * completed. runInputScriptFile reads a host file whole and hands its text on.
 */
#include <winapi/include/emu/input_script.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace kxemu {

namespace {

// The foreground window, once there is one.
HWND waitForForeground(DWORD timeoutMs) {
  // Polls every 5 ms until the deadline; with a timeout of 0 it checks once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    if (HWND hwnd = inputState().active) {
      return hwnd;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string snapshotPath(const std::string& file, const InputScriptOptions& options) {
  // Without a folder, or for a path starting with '/', the name is used as is; folder "out" with
  // "a.bmp" gives "out/a.bmp".
  if (options.snapshotFolder.empty() || (!file.empty() && file.front() == '/')) {
    return file;
  }
  return options.snapshotFolder + "/" + file;
}

// Keys are pressed in order and released in reverse, so "ctrl+s" presses ctrl and then s, and
// releases s and then ctrl.
void pressChord(const std::vector<BYTE>& keys) {
  for (BYTE key : keys) {
    pressKey(key);
  }
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    releaseKey(*key);
  }
}

// Runs one step; false with the reason when it cannot be done.
bool runStep(const InputStep& step, HWND target, const InputScriptOptions& options, std::string& problem) {
  // The parser guarantees how many numbers each kind carries, so these indexes are in range.
  const auto& n = step.numbers;
  switch (step.kind) {
  case InputStep::Kind::Move:
    // Move, click and drag coordinates are relative to the target's client area, and the injection
    // calls convert them to screen coordinates.
    moveMouse(target, POINT{n[0], n[1]});
    return true;
  case InputStep::Kind::Click:
    click(target, POINT{n[0], n[1]}, step.button);
    return true;
  case InputStep::Kind::Drag:
    drag(target, POINT{n[0], n[1]}, POINT{n[2], n[3]});
    return true;
  case InputStep::Kind::Key:
    pressChord(step.keys);
    return true;
  case InputStep::Kind::Type:
    typeText(step.text);
    return true;
  case InputStep::Kind::Wait:
    std::this_thread::sleep_for(std::chrono::milliseconds(n[0]));
    return true;
  case InputStep::Kind::Close:
    // The message is posted, not sent, so its effect shows only after the window's thread has
    // processed it.
    PostMessageA(target, WM_CLOSE, 0, 0);
    return true;
  case InputStep::Kind::Snapshot: {
    const Picture picture = step.area == InputStep::Area::Screen
                                ? screenPicture()
                                : windowPicture(target, step.area == InputStep::Area::Frame);
    const std::string path = snapshotPath(step.text, options);
    if (!writePicture(picture, path)) {
      problem = "cannot write the picture to " + path;
      return false;
    }
    return true;
  }
  }
  return true;
}

} // namespace

InputScriptResult runInputScript(const std::string& text, HWND target, const InputScriptOptions& options) {
  InputScriptResult result;
  std::vector<InputStep> steps;
  // A parse error returns before any window is looked at, with error.line naming the bad line.
  if (!parseInputScript(text, steps, result.error)) {
    return result;
  }
  if (target == nullptr) {
    target = waitForForeground(options.windowTimeoutMs);
  }
  // An invalid handle gives thread 0, which is reported the same way as having no window.
  const DWORD threadId = target != nullptr ? GetWindowThreadProcessId(target, nullptr) : 0;
  if (threadId == 0) {
    result.error = InputScriptError{0, "there is no window to send the input to"};
    return result;
  }
  for (const InputStep& step : steps) {
    std::string problem;
    if (!IsWindow(target)) {
      problem = "the window is gone";
    } else if (!waitForInputIdle(threadId, options.idleTimeoutMs)) {
      problem = "the window's thread did not take its input within " + std::to_string(options.idleTimeoutMs) +
                " ms";
    } else if (runStep(step, target, options, problem)) {
      ++result.stepsRun;
      continue;
    }
    result.error = InputScriptError{step.line, problem};
    return result;
  }
  // The last step taken too, so the caller sees its effect.
  if (IsWindow(target)) {
    waitForInputIdle(threadId, options.idleTimeoutMs);
  }
  result.ok = true;
  return result;
}

InputScriptResult runInputScriptFile(const std::string& hostPath, HWND target,
                                     const InputScriptOptions& options) {
  std::ifstream file(hostPath, std::ios::binary);
  if (!file) {
    InputScriptResult result;
    result.error = InputScriptError{0, "cannot read " + hostPath};
    return result;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return runInputScript(text.str(), target, options);
}

} // namespace kxemu
