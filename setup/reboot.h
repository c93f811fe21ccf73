#pragma once

// Restarting the computer at the end of a run.
namespace setup {

// Starts a restart (NT: with the shutdown privilege, no message, no delay, applications not
// forced to close; 9x: exit Windows with reboot). False when it could not be started or the
// platform is neither.
bool reboot();

} // namespace setup
