// Windows has no emulated system to register with: the driver reaches devsim.dll through
// its kernel-call table instead.
#include <devsim/include/devsim.h>

#include "installed_devices.h"

namespace devsim {

bool install() { return false; }

void recordInstalled(const Device&) {}
void forgetInstalled(const Device&) {}

} // namespace devsim
