#pragma once

// The resource compiler's command line, runnable in-process so tests drive it as a user
// does. Exit codes: 0 done, 1 the input does not hold, 2 the command line does not hold,
// 3 an output cannot be written, 4 `check` found outputs that differ from the sources.
#include <ostream>

int runKxrc(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
