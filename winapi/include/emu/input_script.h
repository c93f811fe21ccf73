#pragma once

// Input scripts: steps of hardware input for a window, one a line, for tools and tests of
// the emulated window system (Linux only). The format:
//
//   # a comment; blank lines are skipped
//   move X Y                  move the mouse to client point (X, Y)
//   click X Y [BUTTON]        click there; BUTTON is left (default), right or middle
//   drag X1 Y1 X2 Y2          press the left button at (X1, Y1), move to (X2, Y2), release
//   key KEY                   press and release a key: a name (TAB, RETURN, ESCAPE, LEFT, F4,
//                             A, 7, ...), a number (27, 0x1B), or a chord such as ALT+F4 or
//                             SHIFT+TAB (modifiers SHIFT, CTRL, ALT)
//   type TEXT                 type the rest of the line (after one space) on a US keyboard
//   wait MS                   sleep that many milliseconds
//   snapshot FILE.png [AREA]  write a picture: AREA is frame (default: the window with its
//                             frame), client, or screen; a relative FILE is taken in the
//                             options' snapshot folder
//   close                     ask the window to close (WM_CLOSE)
//
// Coordinates are in the target window's client area. Before each step after the first
// the runner waits until the window's thread is idle (waitForInputIdle). The whole script
// is checked before any step runs; a bad line stops it with its line number.
#include <winapi/include/emu/input_control.h>

#include <string>
#include <vector>

namespace kxemu {

struct InputStep {
  enum class Kind { Move, Click, Drag, Key, Type, Wait, Snapshot, Close };
  enum class Area { Frame, Client, Screen };
  Kind kind = Kind::Wait;
  int line = 0;
  std::vector<LONG> numbers; // coordinates, or the milliseconds of a wait
  MouseButton button = MouseButton::Left;
  std::vector<BYTE> keys; // a chord: modifiers first, the key last
  std::string text;       // typed text, or the snapshot's file
  Area area = Area::Frame;
};

struct InputScriptError {
  int line = 0; // 0 when the error belongs to no line (a file that cannot be read)
  std::string message;
};

// Reads a script; false with the first error.
bool parseInputScript(const std::string& text, std::vector<InputStep>& steps, InputScriptError& error);

struct InputScriptOptions {
  std::string snapshotFolder;    // host folder for relative snapshot files; empty: as given
  DWORD idleTimeoutMs = 10000;   // for the window's thread to take each step
  DWORD windowTimeoutMs = 10000; // for a foreground window to appear, without a target
};

struct InputScriptResult {
  bool ok = false;
  int stepsRun = 0;
  InputScriptError error;
};

// Runs a script against the target window, or without one against the foreground window
// at the start (waited for). Meant for a thread other than the window's.
InputScriptResult runInputScript(const std::string& text, HWND target, const InputScriptOptions& options);
InputScriptResult runInputScriptFile(const std::string& hostPath, HWND target,
                                     const InputScriptOptions& options);

} // namespace kxemu
