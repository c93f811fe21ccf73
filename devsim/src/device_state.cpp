/*
 * Builds a DeviceState from a profile at each plug-in. Any descriptor block handed in is reused,
 * and the image is built into it; the constructor then creates the controller the profile names. A
 * profile naming neither Orin nor Pyxis leaves both controllers null.
 */
#include "device_state.h"

#include "descriptor_image.h"
#include "format_rules.h"

namespace devsim {

DeviceState::DeviceState(const Profile& profile, std::unique_ptr<kernel::DeviceDescriptorBlock> imageStorage)
    : format(profile.format), transferMs(fittedTransferLength(profile.format, profile.transferMs)),
      clockSource(profile.clockSource), clockSourceCount(profile.clockSourceCount),
      interfaceVersion(profile.interfaceVersion), mixer(profile.mixer), mixerRestart(profile.mixerRestart),
      image(imageStorage ? std::move(imageStorage) : std::make_unique<kernel::DeviceDescriptorBlock>()),
      signal(profile.captureSignal) {
  buildDescriptorImage(profile, *image);
  if (profile.controller == Controller::Orin) {
    orin = std::make_unique<OrinController>(profile.orinTunnelUnit);
  } else if (profile.controller == Controller::Pyxis) {
    pyxis = std::make_unique<PyxisController>();
  }
}

} // namespace devsim
