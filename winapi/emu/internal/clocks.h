#pragma once

// The host clocks the emulated system's clocks run from (internal).
#include <winapi/include/winapi.h>

namespace kxemu {

// Milliseconds of the host's monotonic clock. The coarse reading is the one the kernel moves
// on at each timer interrupt: it lags by up to one step (coarseStepMilliseconds) and costs a
// few loads, as Windows' interrupt-driven clocks do.
ULONGLONG monotonicMilliseconds(bool coarse);
// The coarse clock's step, rounded up to whole milliseconds.
UINT coarseStepMilliseconds();

} // namespace kxemu
