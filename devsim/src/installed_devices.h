#pragma once

// The system's record of installed devices. On the emulated system devsim enters every device
// it plugs in, as the Plug and Play manager does for hardware, and takes the records of the
// devices reset() forgets away again. Windows records real hardware only: there devsim.dll
// records nothing.
#include "device.h"

namespace devsim {

void recordInstalled(const Device& device);
void forgetInstalled(const Device& device);

} // namespace devsim
