#pragma once

// Every thread of the process as it stands: its name, scheduler state and what it waits in
// (from /proc), and its stack, printed by the thread itself from a signal handler. For the
// watchdog, just before it ends a run that hangs.
namespace soak {

// Installs the handler; call once at start, before any thread it should reach exists.
void prepareThreadDump();
void dumpAllThreads();

} // namespace soak
