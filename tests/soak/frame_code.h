#pragma once

// What the soak host plays: every frame names itself. Channel 0 carries the frame's number
// modulo 65536 and every other channel a hash of the number and the channel, so a frame that
// comes back whole tells which frame it was, and a changed or missing sample shows.
#include <cstdint>

namespace soak {

std::int16_t playedSample(std::int32_t channel, std::int64_t frame);

// The number of the played frame that `samples` (one per channel, at least two channels)
// came back as, taking the latest one not after `latest`; -1 when the samples are not one
// played frame.
std::int64_t frameNumber(const std::int16_t* samples, std::int32_t channels, std::int64_t latest);

} // namespace soak
