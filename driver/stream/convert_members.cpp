/*
 * Picks the conversion routine between a device sample format and a host sample width. Two
 * constant tables hold, for each device format and host width, a plain and a dithered scalar
 * routine built from templates over the sample layouts. find takes a routine from these tables and
 * then, only where no noise is added, asks the vector member sets from the widest allowed path
 * downward for a routine of their own, falling back to the scalar one.
 */
#include <driver/stream/convert_layouts.h>
#include <driver/stream/convert_members.h>
#include <driver/stream/convert_vector.h>
#include <driver/stream/convert_walk.h>

namespace {

using sample_layout::Be24;
using sample_layout::Host16;
using sample_layout::Host24;
using sample_layout::Host32;
using sample_layout::Le16;
using sample_layout::Le24;
using sample_layout::Le32;
using sample_layout::Mix24;

// These adapters always convert the block from frame 0 and ignore the bool argument; they give the
// walk templates the member signature.
template <class Device, class Host, int NoiseBits>
void toHostRun(const std::uint8_t* stream, std::uint8_t* const* host, std::int32_t channels,
               std::int32_t frames, bool, DitherNoise& noise) {
  sample_walk::toHostFrames<Device, Host, NoiseBits>(stream, host, channels, 0, frames, noise);
}

template <class Device, class Host, int NoiseBits>
void fromHostRun(const std::uint8_t* const* host, std::uint8_t* stream, std::int32_t channels,
                 std::int32_t frames, bool, DitherNoise& noise) {
  sample_walk::fromHostFrames<Device, Host, NoiseBits>(host, stream, channels, 0, frames, noise);
}

template <class Member>
struct MemberPair {
  Member plain;
  Member dithered;
};

// NoiseBits is the noise of the dithered member; 0 where the pair drops no bits and the
// dithered member is the plain one.
template <class Device, class Host, int NoiseBits>
constexpr MemberPair<ToHostMember> toHost = {&toHostRun<Device, Host, 0>,
                                             &toHostRun<Device, Host, NoiseBits>};

template <class Device, class Host, int NoiseBits>
constexpr MemberPair<FromHostMember> fromHost = {&fromHostRun<Device, Host, 0>,
                                                 &fromHostRun<Device, Host, NoiseBits>};

constexpr int kHostWidths = 3;
// Unknown's value serves as the row count, so Unknown must come after every real format in
// DeviceFormat.
constexpr int kDeviceFormats = static_cast<int>(DeviceFormat::Unknown);

// Rows in the order of DeviceFormat, columns H16, H24, H32.
constexpr MemberPair<ToHostMember> kToHost[kDeviceFormats][kHostWidths] = {
    {toHost<Le16, Host16, 0>, toHost<Le16, Host24, 0>, toHost<Le16, Host32, 0>},
    {toHost<Le24, Host16, 8>, toHost<Le24, Host24, 0>, toHost<Le24, Host32, 0>},
    {toHost<Le24, Host16, 8>, toHost<Le24, Host24, 0>, toHost<Le24, Host32, 0>},
    {toHost<Be24, Host16, 8>, toHost<Be24, Host24, 0>, toHost<Be24, Host32, 0>},
    {toHost<Mix24, Host16, 8>, toHost<Mix24, Host24, 0>, toHost<Mix24, Host32, 0>},
    {toHost<Le32, Host16, 16>, toHost<Le32, Host24, 8>, toHost<Le32, Host32, 0>},
};

constexpr MemberPair<FromHostMember> kFromHost[kDeviceFormats][kHostWidths] = {
    {fromHost<Le16, Host16, 0>, fromHost<Le16, Host24, 8>, fromHost<Le16, Host32, 16>},
    {fromHost<Le24, Host16, 0>, fromHost<Le24, Host24, 8>, fromHost<Le24, Host32, 12>},
    {fromHost<Le24, Host16, 0>, fromHost<Le24, Host24, 0>, fromHost<Le24, Host32, 8>},
    {fromHost<Be24, Host16, 0>, fromHost<Be24, Host24, 0>, fromHost<Be24, Host32, 8>},
    {fromHost<Mix24, Host16, 0>, fromHost<Mix24, Host24, 0>, fromHost<Mix24, Host32, 8>},
    {fromHost<Le32, Host16, 0>, fromHost<Le32, Host24, 0>, fromHost<Le32, Host32, 0>},
};

// Only host widths of 16, 24 and 32 bits have a column. Any other width gives -1, and no member is
// returned.
int hostColumn(std::int32_t hostBits) {
  switch (hostBits) {
  case 16:
    return 0;
  case 24:
    return 1;
  case 32:
    return 2;
  default:
    return -1;
  }
}

// The scalar member of a pair: the dithered one where dither is asked for and the pair
// drops bits. Also whether a vector member may stand in for it: only where no noise is added.
template <class Member>
Member scalarMember(const MemberPair<Member> (&table)[kDeviceFormats][kHostWidths], DeviceFormat device,
                    std::int32_t hostBits, bool dither, bool& plain) {
  const int column = hostColumn(hostBits);
  if (device == DeviceFormat::Unknown || column < 0) {
    return nullptr;
  }
  const MemberPair<Member>& pair = table[static_cast<int>(device)][column];
  // A pair built with NoiseBits 0 holds the same instantiation twice, so its two pointers are
  // equal. Such a pair adds no noise even when dither is asked for, so vector members may still
  // serve it.
  plain = !dither || pair.dithered == pair.plain;
  return dither ? pair.dithered : pair.plain;
}

// The instruction sets from the narrowest up, in the order of ConversionPath after Scalar.
const VectorMembers* const kVectorMembers[] = {&kSse2Members, &kSsse3Members, &kAvx2Members};

// The widest set up to path that has a member of its own, else the scalar member.
template <class Member, class Lookup>
Member find(const MemberPair<Member> (&table)[kDeviceFormats][kHostWidths], Lookup lookup,
            DeviceFormat device, std::int32_t hostBits, bool dither, std::int32_t channels,
            ConversionPath path) {
  bool plain = false;
  const Member scalar = scalarMember(table, device, hostBits, dither, plain);
  // The result is null for an unknown format or width. A dithered member that adds noise is
  // returned at once, because the vector sets are only asked for plain conversions.
  if (scalar == nullptr || !plain) {
    return scalar;
  }
  // Example: path Avx2 (3) asks kAvx2Members first, then kSsse3Members, then kSse2Members, while
  // path Scalar asks none. A set answers null when it has no member for this format, width and
  // channel count.
  for (int set = static_cast<int>(path); set > static_cast<int>(ConversionPath::Scalar); --set) {
    if (const Member member = (kVectorMembers[set - 1]->*lookup)(device, hostBits, channels)) {
      return member;
    }
  }
  return scalar;
}

} // namespace

// A 20-bit device maps to D20 whatever the flags say, and msbLsbMid24 only matters for big-endian
// 24-bit samples.
DeviceFormat deviceFormatOf(std::int32_t bits, bool bigEndian24, bool msbLsbMid24) {
  switch (bits) {
  case 16:
    return DeviceFormat::D16;
  case 20:
    return DeviceFormat::D20;
  case 24:
    if (!bigEndian24) {
      return DeviceFormat::D24;
    }
    return msbLsbMid24 ? DeviceFormat::D24mix : DeviceFormat::D24be;
  case 32:
    return DeviceFormat::D32;
  default:
    return DeviceFormat::Unknown;
  }
}

ToHostMember findToHostMember(DeviceFormat device, std::int32_t hostBits, bool dither, std::int32_t channels,
                              ConversionPath path) {
  // The member pointer selects each vector set's to-host lookup, just as the next function selects
  // the from-host lookup.
  return find(kToHost, &VectorMembers::toHost, device, hostBits, dither, channels, path);
}

FromHostMember findFromHostMember(DeviceFormat device, std::int32_t hostBits, bool dither,
                                  std::int32_t channels, ConversionPath path) {
  return find(kFromHost, &VectorMembers::fromHost, device, hostBits, dither, channels, path);
}
