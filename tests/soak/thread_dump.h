#pragma once

// Every thread of the process as it stands: its name, scheduler state and what it waits in
// (from /proc), and its stack, printed by the thread itself from a signal handler. For the
// watchdog, just before it ends a run that hangs.
namespace soak {

// Installs the handlers; call once at start, before any thread they should reach exists.
// A crash (a fault, an illegal instruction, an abort) prints the crashing thread's stack and
// then ends the process as the signal would; under a sanitizer, its own report does that.
void prepareThreadDump();
void dumpAllThreads();

} // namespace soak
