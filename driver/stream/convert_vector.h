#pragma once

#include <driver/stream/convert_members.h>

#include <cstdint>

// The members one instruction set converts in whole vectors: undithered, for 2, 4, 6 and 8
// channels. Each lookup gives none where the set has no member of its own for the pair and
// count, and the next narrower set or the scalar member does the work.
struct VectorMembers {
  ToHostMember (*toHost)(DeviceFormat device, std::int32_t hostBits, std::int32_t channels);
  FromHostMember (*fromHost)(DeviceFormat device, std::int32_t hostBits, std::int32_t channels);
};

// Without byte shuffles: the 16- and 32-bit pairs.
extern const VectorMembers kSse2Members;
extern const VectorMembers kSsse3Members;
extern const VectorMembers kAvx2Members;
