// The vector members, written once over an operation set (Ops128, Ops256) and included
// once per instruction set after its operations; KX_VECTOR_TARGET names the set. All of it
// has internal linkage, so every inclusion builds its own copy for its own set.
//
// A block of frames goes through three steps. The stream's samples become interleaved
// elements of 16 or 32 bits (16 where either side is 16 bits wide, so that 16-bit pairs
// move half the bytes), holding the sample's upper bits as the scalar load does; the
// elements are regrouped into one register per channel; each channel's register becomes
// host samples. Playback runs the steps backwards. Only whole undithered samples are
// moved, so every byte matches the scalar members; the frames after the last whole block
// go as one more block, through a copy of its stream bytes, so that no read or write goes
// past the stream's end.
#include <driver/stream/convert_vector.h>
#include <driver/stream/convert_walk.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// 32-bit Windows keeps the stack 4-byte aligned, and the streaming thread starts there: the
// block walks realign it for the registers they spill.
#if defined(__i386__)
#define KX_VECTOR_ENTRY KX_VECTOR_TARGET __attribute__((force_align_arg_pointer))
#else
#define KX_VECTOR_ENTRY KX_VECTOR_TARGET
#endif

namespace {

// The four two-bit fields of a 32-bit element pick, lowest first.
constexpr int fields(int e0, int e1, int e2, int e3) { return e0 | e1 << 2 | e2 << 4 | e3 << 6; }

using Pattern = std::array<std::int8_t, 16>;
constexpr std::int8_t kZeroByte = -128; // a byte shuffle writes 0 for an index with its top bit set

// Sample formats as the vector code sees them.
struct Packed16 {
  static constexpr int kBytes = 2;
};
struct Wide32 {
  static constexpr int kBytes = 4;
};
// Three bytes per sample; Bj is the byte of the 24-bit value (0 least significant) that the
// sample's byte j holds.
template <int B0, int B1, int B2>
struct Packed24 {
  static constexpr int kBytes = 3;
  static constexpr int kValueByte[3] = {B0, B1, B2};

  static constexpr int streamByteOf(int valueByte) {
    return kValueByte[0] == valueByte ? 0 : kValueByte[1] == valueByte ? 1 : 2;
  }
  // Four samples into four 32-bit elements, the value in the upper three bytes.
  static constexpr Pattern toWords32() {
    Pattern p{};
    for (int k = 0; k < 4; ++k) {
      p[4 * k] = kZeroByte;
      for (int t = 1; t < 4; ++t) {
        p[4 * k + t] = static_cast<std::int8_t>(3 * k + streamByteOf(t - 1));
      }
    }
    return p;
  }
  static constexpr Pattern fromWords32() {
    Pattern p{};
    p.fill(kZeroByte);
    for (int k = 0; k < 4; ++k) {
      for (int j = 0; j < 3; ++j) {
        p[3 * k + j] = static_cast<std::int8_t>(4 * k + 1 + kValueByte[j]);
      }
    }
    return p;
  }
  // Four samples into the 16-bit elements first, first + stride, ...: the value's upper two
  // bytes; every other element zero.
  static constexpr Pattern toWords16(int first, int stride) {
    Pattern p{};
    p.fill(kZeroByte);
    for (int k = 0; k < 4; ++k) {
      for (int u = 0; u < 2; ++u) {
        p[2 * (first + stride * k) + u] = static_cast<std::int8_t>(3 * k + streamByteOf(u + 1));
      }
    }
    return p;
  }
  // The 16-bit elements first, first + stride, ... into four samples, their lowest byte zero.
  static constexpr Pattern fromWords16(int first, int stride) {
    Pattern p{};
    p.fill(kZeroByte);
    for (int k = 0; k < 4; ++k) {
      for (int j = 0; j < 3; ++j) {
        if (kValueByte[j] != 0) {
          p[3 * k + j] = static_cast<std::int8_t>(2 * (first + stride * k) + kValueByte[j] - 1);
        }
      }
    }
    return p;
  }
  static constexpr Pattern kToWords32 = toWords32();
  static constexpr Pattern kFromWords32 = fromWords32();
  static constexpr Pattern kToWords16 = toWords16(0, 1);
  static constexpr Pattern kFromWords16Low = fromWords16(0, 1);
  static constexpr Pattern kFromWords16High = fromWords16(4, 1);
  // A pair's channel (Member 0 or 1) in 32-bit elements that hold a frame of the pair each.
  template <int Member>
  static constexpr Pattern kToPairWords16 = toWords16(Member, 2);
  template <int Member>
  static constexpr Pattern kFromPairWords16 = fromWords16(Member, 2);
};

template <class Format>
constexpr bool kNeedsShuffle = Format::kBytes == 3;

// One register of elements to and from the pieces a sample format takes in memory: Pieces
// loads or stores of 16 bytes per lane, Step bytes apart. A step under 16 reads or writes
// bytes past the piece, which the next piece or the caller's margin covers.
template <class Ops, class Format, int Bits>
struct Codec;

template <class Ops, class Format, int Bits>
requires(Format::kBytes * 8 == Bits) struct Codec<Ops, Format, Bits> {
  using V = typename Ops::V;
  static constexpr int kPieces = 1;
  static constexpr int kStep = 16;
  static KX_VECTOR_INLINE V decode(const V* pieces) { return pieces[0]; }
  static KX_VECTOR_INLINE void encode(V v, V* pieces) { pieces[0] = v; }
};

template <class Ops>
struct Codec<Ops, Wide32, 16> {
  using V = typename Ops::V;
  static constexpr int kPieces = 2;
  static constexpr int kStep = 16;
  static KX_VECTOR_INLINE V decode(const V* pieces) { return Ops::upperHalves(pieces[0], pieces[1]); }
  static KX_VECTOR_INLINE void encode(V v, V* pieces) {
    pieces[0] = Ops::lo16(Ops::zero(), v);
    pieces[1] = Ops::hi16(Ops::zero(), v);
  }
};

template <class Ops, int B0, int B1, int B2>
struct Codec<Ops, Packed24<B0, B1, B2>, 32> {
  using V = typename Ops::V;
  using Format = Packed24<B0, B1, B2>;
  static constexpr int kPieces = 1;
  static constexpr int kStep = 12;
  static KX_VECTOR_INLINE V decode(const V* pieces) {
    return Ops::shuffle(pieces[0], Ops::bytes(Format::kToWords32.data()));
  }
  static KX_VECTOR_INLINE void encode(V v, V* pieces) {
    pieces[0] = Ops::shuffle(v, Ops::bytes(Format::kFromWords32.data()));
  }
};

template <class Ops, int B0, int B1, int B2>
struct Codec<Ops, Packed24<B0, B1, B2>, 16> {
  using V = typename Ops::V;
  using Format = Packed24<B0, B1, B2>;
  static constexpr int kPieces = 2;
  static constexpr int kStep = 12;
  static KX_VECTOR_INLINE V decode(const V* pieces) {
    const V pattern = Ops::bytes(Format::kToWords16.data());
    return Ops::lo64(Ops::shuffle(pieces[0], pattern), Ops::shuffle(pieces[1], pattern));
  }
  static KX_VECTOR_INLINE void encode(V v, V* pieces) {
    pieces[0] = Ops::shuffle(v, Ops::bytes(Format::kFromWords16Low.data()));
    pieces[1] = Ops::shuffle(v, Ops::bytes(Format::kFromWords16High.data()));
  }
};

// Two interleaved streams of Bits-wide elements, a then b, into one register each (x, y),
// and back.
template <class Ops, int Bits>
KX_VECTOR_INLINE void split2(typename Ops::V a, typename Ops::V b, typename Ops::V& x, typename Ops::V& y) {
  if constexpr (Bits == 16) {
    // Shifts and a pack: half the shuffles of a byte shuffle and an unpack per register.
    x = Ops::lowerHalves(a, b);
    y = Ops::upperHalves(a, b);
  } else if constexpr (Bits == 32) {
    x = Ops::template pick32<fields(0, 2, 0, 2)>(a, b);
    y = Ops::template pick32<fields(1, 3, 1, 3)>(a, b);
  } else if constexpr (Bits == 64) {
    x = Ops::lo64(a, b);
    y = Ops::hi64(a, b);
  } else {
    static_assert(Bits == 128);
    x = a;
    y = b;
  }
}

template <class Ops, int Bits>
KX_VECTOR_INLINE void join2(typename Ops::V x, typename Ops::V y, typename Ops::V& a, typename Ops::V& b) {
  if constexpr (Bits == 16) {
    a = Ops::lo16(x, y);
    b = Ops::hi16(x, y);
  } else if constexpr (Bits == 32) {
    a = Ops::lo32(x, y);
    b = Ops::hi32(x, y);
  } else if constexpr (Bits == 64) {
    a = Ops::lo64(x, y);
    b = Ops::hi64(x, y);
  } else {
    static_assert(Bits == 128);
    a = x;
    b = y;
  }
}

// Three interleaved streams (elements 0, 3, 6, ... are x's) and back.
template <class Ops, int Bits>
KX_VECTOR_INLINE void split3(typename Ops::V a, typename Ops::V b, typename Ops::V c, typename Ops::V& x,
                             typename Ops::V& y, typename Ops::V& z) {
  if constexpr (Bits == 32) {
    const typename Ops::V b2b3c1c2 = Ops::template pick32<fields(2, 3, 1, 2)>(b, c);
    const typename Ops::V a1a2b0b1 = Ops::template pick32<fields(1, 2, 0, 1)>(a, b);
    x = Ops::template pick32<fields(0, 3, 0, 2)>(a, b2b3c1c2);
    y = Ops::template pick32<fields(0, 2, 1, 3)>(a1a2b0b1, b2b3c1c2);
    z = Ops::template pick32<fields(1, 3, 0, 3)>(a1a2b0b1, c);
  } else {
    static_assert(Bits == 64);
    x = Ops::template pick64<0b10>(a, b);
    y = Ops::template pick64<0b01>(a, c);
    z = Ops::template pick64<0b10>(b, c);
  }
}

template <class Ops, int Bits>
KX_VECTOR_INLINE void join3(typename Ops::V x, typename Ops::V y, typename Ops::V z, typename Ops::V& a,
                            typename Ops::V& b, typename Ops::V& c) {
  if constexpr (Bits == 32) {
    const typename Ops::V x0x2y0y2 = Ops::template pick32<fields(0, 2, 0, 2)>(x, y);
    const typename Ops::V y1y3z1z3 = Ops::template pick32<fields(1, 3, 1, 3)>(y, z);
    const typename Ops::V z0z2x1x3 = Ops::template pick32<fields(0, 2, 1, 3)>(z, x);
    a = Ops::template pick32<fields(0, 2, 0, 2)>(x0x2y0y2, z0z2x1x3);
    b = Ops::template pick32<fields(0, 2, 1, 3)>(y1y3z1z3, x0x2y0y2);
    c = Ops::template pick32<fields(1, 3, 1, 3)>(z0z2x1x3, y1y3z1z3);
  } else {
    static_assert(Bits == 64);
    a = Ops::template pick64<0b00>(x, y);
    b = Ops::template pick64<0b10>(z, x);
    c = Ops::template pick64<0b11>(y, z);
  }
}

// C registers of interleaved Bits-wide elements into one register per channel, channel by
// channel. Channels are split off in groups: first by 3 or 2 at the width of a whole group
// (so 8 channels split into two groups of four at 64 bits for 16-bit elements), then each
// group on its own.
template <class Ops, int C, int Bits>
KX_VECTOR_INLINE void splitChannels(typename Ops::V* v) {
  if constexpr (C > 1) {
    constexpr int kGroups = C % 3 == 0 ? 3 : 2;
    constexpr int n = C / kGroups;
    typename Ops::V out[C];
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i) {
      if constexpr (kGroups == 2) {
        split2<Ops, Bits * n>(v[2 * i], v[2 * i + 1], out[i], out[n + i]);
      } else {
        split3<Ops, Bits * n>(v[3 * i], v[3 * i + 1], v[3 * i + 2], out[i], out[n + i], out[2 * n + i]);
      }
    }
#pragma GCC unroll 8
    for (int c = 0; c < C; ++c) {
      v[c] = out[c];
    }
#pragma GCC unroll 3
    for (int g = 0; g < kGroups; ++g) {
      splitChannels<Ops, n, Bits>(v + g * n);
    }
  }
}

template <class Ops, int C, int Bits>
KX_VECTOR_INLINE void joinChannels(typename Ops::V* v) {
  if constexpr (C > 1) {
    constexpr int kGroups = C % 3 == 0 ? 3 : 2;
    constexpr int n = C / kGroups;
#pragma GCC unroll 3
    for (int g = 0; g < kGroups; ++g) {
      joinChannels<Ops, n, Bits>(v + g * n);
    }
    typename Ops::V out[C];
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i) {
      if constexpr (kGroups == 2) {
        join2<Ops, Bits * n>(v[i], v[n + i], out[2 * i], out[2 * i + 1]);
      } else {
        join3<Ops, Bits * n>(v[i], v[n + i], v[2 * n + i], out[3 * i], out[3 * i + 1], out[3 * i + 2]);
      }
    }
#pragma GCC unroll 8
    for (int c = 0; c < C; ++c) {
      v[c] = out[c];
    }
  }
}

// Count pieces Step bytes apart, lane 1's LaneBytes after lane 0's. Lane by lane in rising
// addresses, so bytes a piece writes past its end are written again by the piece after.
template <class Ops, int Count, int Step, int LaneBytes>
KX_VECTOR_INLINE void storePieces(std::uint8_t* p, const typename Ops::V* pieces) {
  if constexpr (Count == 1 && LaneBytes == 16) {
    Ops::storeWhole(p, pieces[0]);
  } else {
#pragma GCC unroll 16
    for (int j = 0; j < Count; ++j) {
      Ops::template storeLane<0>(p + j * Step, pieces[j]);
    }
    if constexpr (Ops::kLanes == 2) {
#pragma GCC unroll 16
      for (int j = 0; j < Count; ++j) {
        Ops::template storeLane<1>(p + LaneBytes + j * Step, pieces[j]);
      }
    }
  }
}

template <class Ops, class Device, class Host, int C>
struct Blocks {
  using V = typename Ops::V;
  static constexpr int kElementBits = Device::kBytes == 2 || Host::kBytes == 2 ? 16 : 32;
  static constexpr int kLaneFrames = 128 / kElementBits;
  static constexpr int kFrames = kLaneFrames * Ops::kLanes;
  using DeviceCodec = Codec<Ops, Device, kElementBits>;
  using HostCodec = Codec<Ops, Host, kElementBits>;
  static constexpr int kLaneStreamBytes = kLaneFrames * C * Device::kBytes;
  static constexpr int kLaneHostBytes = kLaneFrames * Host::kBytes;
  static constexpr int kStreamPieces = C * DeviceCodec::kPieces;
  // Past its last piece a block reads or writes this many bytes of the stream more.
  static constexpr int kStreamOverrun = 16 - DeviceCodec::kStep;

  static constexpr std::size_t kBlockStreamBytes = std::size_t{kLaneStreamBytes} * Ops::kLanes;
  // A 16-bit device and a 24- or 32-bit host regroup channels in pairs: one 32-bit element
  // holds a frame's two samples of a pair, so the last regrouping step goes. For a 32-bit
  // host the widening (or the narrowing and the first joining step) become shifts and
  // masks; a 24-bit host's byte shuffles pick each channel's samples out of the pair's.
  static constexpr bool kInPairs =
      std::is_same_v<Device, Packed16> && (std::is_same_v<Host, Wide32> || Host::kBytes == 3) && C % 2 == 0;
  static constexpr int kPairs = C / 2;
  // Eight channels of 16-bit elements from a device whose register of elements takes two
  // pieces (24 or 32 bits): a piece is half a frame, so a register of two frames' first (or
  // second) halves is what the first regrouping step would make of them, and only the two
  // groups of four channels remain to be regrouped.
  static constexpr bool kHalvesPaired = kElementBits == 16 && C == 8 && DeviceCodec::kPieces == 2;

  // The stream's piece that is register i's piece j. With halves paired, register i < 4
  // takes the first halves of frames 2i and 2i + 1, and register 4 + i their second halves.
  static constexpr int pieceOf(int i, int j) {
    return kHalvesPaired ? 4 * (i % 4) + 2 * j + i / 4 : i * DeviceCodec::kPieces + j;
  }

  // The block's registers are regrouped as one group of C channels, or as two groups that
  // each fill half of them: pairs (at 32 bits) of the first and of the second half-lane of
  // frames, or, with halves paired, the first and the last four channels.
  static constexpr int kGroups = kInPairs || kHalvesPaired ? 2 : 1;
  static constexpr int kGroupChannels = C / kGroups;
  static constexpr int kGroupBits = kInPairs ? 32 : kElementBits;

  static KX_VECTOR_INLINE void splitAll(V* v) {
#pragma GCC unroll 2
    for (int g = 0; g < kGroups; ++g) {
      splitChannels<Ops, kGroupChannels, kGroupBits>(v + g * kGroupChannels);
    }
  }

  static KX_VECTOR_INLINE void joinAll(V* v) {
#pragma GCC unroll 2
    for (int g = 0; g < kGroups; ++g) {
      joinChannels<Ops, kGroupChannels, kGroupBits>(v + g * kGroupChannels);
    }
  }

  // Whole blocks that stay inside the stream's bytes of these frames.
  static std::int32_t count(std::int32_t frames) {
    const std::int64_t bytes = std::int64_t{frames} * C * Device::kBytes;
    return bytes < kStreamOverrun ? 0
                                  : static_cast<std::int32_t>((bytes - kStreamOverrun) / kBlockStreamBytes);
  }

  // The blocks a run of frames takes: the whole ones, converted where they are, and one
  // more that ends at the last frame (none when last is below 0). It overlaps the blocks
  // before it, whose undithered samples it converts to the same bytes again. It goes
  // through a copy of its stream bytes (bounced) where it would read or write past the
  // stream's end and the stream has no slack, and where the run is shorter than a block,
  // which then also reads and writes the channel buffers' slack.
  struct Plan {
    std::int32_t blocks;
    std::int32_t last;
    bool bounced;
  };
  static Plan plan(std::int32_t frames, bool streamSlack) {
    static_assert(kStreamOverrun <= kStreamSlack);
    const std::int32_t blocks = streamSlack ? frames / kFrames : count(frames);
    if (blocks * kFrames == frames) {
      return {blocks, -1, false};
    }
    if (frames < kFrames) {
      return {0, 0, true};
    }
    return {blocks, frames - kFrames, !streamSlack};
  }

  static std::size_t streamBytes(std::int32_t frames) {
    return static_cast<std::size_t>(frames) * C * Device::kBytes;
  }

  // A block's stream bytes with room for its overrun.
  struct alignas(32) Bounce {
    std::uint8_t bytes[kBlockStreamBytes + kStreamOverrun];
  };

  // Each pair's register of the block's first half-lane of frames (v[p]) and of its second
  // (v[kPairs + p]) into the pair's two channels; 32-bit ones in whole frames in memory order.
  static KX_VECTOR_INLINE void storePairs(const V* v, std::uint8_t* const* host, std::size_t at) {
#pragma GCC unroll 4
    for (int p = 0; p < kPairs; ++p) {
      if constexpr (std::is_same_v<Host, Wide32>) {
        V early;
        V late;
        Ops::swapHalves(v[p], v[kPairs + p], early, late);
        Ops::storeWhole(host[2 * p] + at, Ops::lowerHalfUp(early));
        Ops::storeWhole(host[2 * p] + at + sizeof(V), Ops::lowerHalfUp(late));
        Ops::storeWhole(host[2 * p + 1] + at, Ops::upperHalfOnly(early));
        Ops::storeWhole(host[2 * p + 1] + at + sizeof(V), Ops::upperHalfOnly(late));
      } else {
        storePairMember<0>(v[p], v[kPairs + p], host[2 * p] + at);
        storePairMember<1>(v[p], v[kPairs + p], host[2 * p + 1] + at);
      }
    }
  }

  template <int Member>
  static KX_VECTOR_INLINE void storePairMember(V early, V late, std::uint8_t* channel) {
    const V pattern = Ops::bytes(Host::template kFromPairWords16<Member>.data());
    const V pieces[HostCodec::kPieces] = {Ops::shuffle(early, pattern), Ops::shuffle(late, pattern)};
    storePieces<Ops, HostCodec::kPieces, HostCodec::kStep, kLaneHostBytes>(channel, pieces);
  }

  static KX_VECTOR_INLINE void loadPairs(const std::uint8_t* const* host, std::size_t at, V* v) {
#pragma GCC unroll 4
    for (int p = 0; p < kPairs; ++p) {
      if constexpr (std::is_same_v<Host, Wide32>) {
        const V early = Ops::halvesOf(Ops::loadWhole(host[2 * p] + at), Ops::loadWhole(host[2 * p + 1] + at));
        const V late = Ops::halvesOf(Ops::loadWhole(host[2 * p] + at + sizeof(V)),
                                     Ops::loadWhole(host[2 * p + 1] + at + sizeof(V)));
        Ops::swapHalves(early, late, v[p], v[kPairs + p]);
      } else {
        v[p] = Ops::merge(loadPairMember<0>(host[2 * p] + at), loadPairMember<1>(host[2 * p + 1] + at));
        v[kPairs + p] = Ops::merge(loadPairMember<0>(host[2 * p] + at + HostCodec::kStep),
                                   loadPairMember<1>(host[2 * p + 1] + at + HostCodec::kStep));
      }
    }
  }

  // A piece of a pair's channel in its place among the pair's elements, the other
  // channel's place zero.
  template <int Member>
  static KX_VECTOR_INLINE V loadPairMember(const std::uint8_t* piece) {
    return Ops::shuffle(Ops::template loadLanes<kLaneHostBytes>(piece),
                        Ops::bytes(Host::template kToPairWords16<Member>.data()));
  }

  // Blocks from frame first on; stream is where that frame starts.
  static KX_VECTOR_INLINE void toHost(const std::uint8_t* stream, std::uint8_t* const* host,
                                      std::int32_t first, std::int32_t blocks) {
    for (std::int32_t b = 0; b < blocks; ++b) {
      V v[C];
#pragma GCC unroll 8
      for (int i = 0; i < C; ++i) {
        V pieces[DeviceCodec::kPieces];
#pragma GCC unroll 2
        for (int j = 0; j < DeviceCodec::kPieces; ++j) {
          pieces[j] = Ops::template loadLanes<kLaneStreamBytes>(stream + pieceOf(i, j) * DeviceCodec::kStep);
        }
        v[i] = DeviceCodec::decode(pieces);
      }
      const std::size_t at =
          (static_cast<std::size_t>(first) + static_cast<std::size_t>(b) * kFrames) * Host::kBytes;
      splitAll(v);
      if constexpr (kInPairs) {
        storePairs(v, host, at);
      } else {
#pragma GCC unroll 8
        for (int c = 0; c < C; ++c) {
          V pieces[HostCodec::kPieces];
          HostCodec::encode(v[c], pieces);
          storePieces<Ops, HostCodec::kPieces, HostCodec::kStep, kLaneHostBytes>(host[c] + at, pieces);
        }
      }
      stream += kBlockStreamBytes;
    }
  }

  static KX_VECTOR_INLINE void fromHost(const std::uint8_t* const* host, std::uint8_t* stream,
                                        std::int32_t first, std::int32_t blocks) {
    for (std::int32_t b = 0; b < blocks; ++b) {
      const std::size_t at =
          (static_cast<std::size_t>(first) + static_cast<std::size_t>(b) * kFrames) * Host::kBytes;
      V v[C];
      if constexpr (kInPairs) {
        loadPairs(host, at, v);
      } else {
#pragma GCC unroll 8
        for (int c = 0; c < C; ++c) {
          V pieces[HostCodec::kPieces];
#pragma GCC unroll 2
          for (int j = 0; j < HostCodec::kPieces; ++j) {
            pieces[j] = Ops::template loadLanes<kLaneHostBytes>(host[c] + at + j * HostCodec::kStep);
          }
          v[c] = HostCodec::decode(pieces);
        }
      }
      joinAll(v);
      V pieces[kStreamPieces];
#pragma GCC unroll 8
      for (int i = 0; i < C; ++i) {
        V encoded[DeviceCodec::kPieces];
        DeviceCodec::encode(v[i], encoded);
#pragma GCC unroll 2
        for (int j = 0; j < DeviceCodec::kPieces; ++j) {
          pieces[pieceOf(i, j)] = encoded[j];
        }
      }
      storePieces<Ops, kStreamPieces, DeviceCodec::kStep, kLaneStreamBytes>(stream, pieces);
      stream += kBlockStreamBytes;
    }
  }

  // The channels' addresses held apart from the caller's array: stores of samples could
  // alias it, and would have every address read again after each one.
  template <class Byte>
  struct Addresses {
    Byte* at[C];
    explicit KX_VECTOR_INLINE Addresses(Byte* const* channels) {
#pragma GCC unroll 8
      for (int c = 0; c < C; ++c) {
        at[c] = channels[c];
      }
    }
  };

  static KX_VECTOR_INLINE void toHost(const std::uint8_t* stream, std::uint8_t* const* channels,
                                      std::int32_t frames, bool streamSlack) {
    const Addresses<std::uint8_t> held(channels);
    std::uint8_t* const* const host = held.at;
    const Plan run = plan(frames, streamSlack);
    toHost(stream, host, 0, run.blocks);
    if (run.last >= 0 && !run.bounced) {
      toHost(stream + streamBytes(run.last), host, run.last, 1);
    } else if (run.last >= 0) {
      Bounce bounce;
      const std::uint8_t* from = stream + streamBytes(run.last);
      // A whole block's copy in fixed sizes, which the compiler does in registers.
      if (frames - run.last == kFrames) {
        std::memcpy(bounce.bytes, from, kBlockStreamBytes);
        std::memset(bounce.bytes + kBlockStreamBytes, 0, kStreamOverrun);
      } else {
        const std::size_t bytes = streamBytes(frames - run.last);
        std::memcpy(bounce.bytes, from, bytes);
        std::memset(bounce.bytes + bytes, 0, sizeof bounce.bytes - bytes);
      }
      toHost(bounce.bytes, host, run.last, 1);
    }
  }

  static KX_VECTOR_INLINE void fromHost(const std::uint8_t* const* channels, std::uint8_t* stream,
                                        std::int32_t frames, bool streamSlack) {
    const Addresses<const std::uint8_t> held(channels);
    const std::uint8_t* const* const host = held.at;
    const Plan run = plan(frames, streamSlack);
    fromHost(host, stream, 0, run.blocks);
    if (run.last >= 0 && !run.bounced) {
      fromHost(host, stream + streamBytes(run.last), run.last, 1);
    } else if (run.last >= 0) {
      Bounce bounce;
      fromHost(host, bounce.bytes, run.last, 1);
      std::uint8_t* to = stream + streamBytes(run.last);
      if (frames - run.last == kFrames) {
        std::memcpy(to, bounce.bytes, kBlockStreamBytes);
      } else {
        std::memcpy(to, bounce.bytes, streamBytes(frames - run.last));
      }
    }
  }
};

// Each member is one function built for its set. It clears the upper register halves as it
// returns: code built for the baseline set runs on after it, the host's too, and dirty
// halves slow every SSE instruction.
template <class Ops, class Device, class Host, int C>
KX_VECTOR_ENTRY void toHostMember(const std::uint8_t* stream, std::uint8_t* const* host, std::int32_t,
                                  std::int32_t frames, bool streamSlack, DitherNoise&) {
  Blocks<Ops, Device, Host, C>::toHost(stream, host, frames, streamSlack);
  Ops::clearUpperHalves();
}

template <class Ops, class Device, class Host, int C>
KX_VECTOR_ENTRY void fromHostMember(const std::uint8_t* const* host, std::uint8_t* stream, std::int32_t,
                                    std::int32_t frames, bool streamSlack, DitherNoise&) {
  Blocks<Ops, Device, Host, C>::fromHost(host, stream, frames, streamSlack);
  Ops::clearUpperHalves();
}

using DeviceD16 = Packed16;
using DeviceD24 = Packed24<0, 1, 2>;
using DeviceD24be = Packed24<2, 1, 0>;
using DeviceD24mix = Packed24<2, 0, 1>;
using DeviceD32 = Wide32;
using HostH16 = Packed16;
using HostH24 = Packed24<0, 1, 2>;
using HostH32 = Wide32;

// The member of a pair of formats for a channel count, none where this set has none.
template <class Ops, class Device, class Host, bool Capture>
auto memberFor(std::int32_t channels) {
  using Member = std::conditional_t<Capture, ToHostMember, FromHostMember>;
  constexpr bool kShuffles = kNeedsShuffle<Device> || kNeedsShuffle<Host>;
  // SSSE3 adds the pairs with a 24-bit side; the others it would build as SSE2 does.
  constexpr bool kSameAsNarrower = !kShuffles && Ops::kShuffle && Ops::kLanes == 1;
  if constexpr ((kShuffles && !Ops::kShuffle) || kSameAsNarrower) {
    return Member{};
  } else {
    // The counts the scalar walk unrolls but for one channel, where there is nothing to regroup.
    return sample_walk::withChannelCount(channels, [](auto c) -> Member {
      if constexpr (c == 0 || c == 1) {
        return nullptr;
      } else if constexpr (Capture) {
        return &toHostMember<Ops, Device, Host, c>;
      } else {
        return &fromHostMember<Ops, Device, Host, c>;
      }
    });
  }
}

template <class Ops, class Device, bool Capture>
auto memberFor(std::int32_t hostBits, std::int32_t channels) {
  using Member = std::conditional_t<Capture, ToHostMember, FromHostMember>;
  switch (hostBits) {
  case 16:
    return memberFor<Ops, Device, HostH16, Capture>(channels);
  case 24:
    return memberFor<Ops, Device, HostH24, Capture>(channels);
  case 32:
    return memberFor<Ops, Device, HostH32, Capture>(channels);
  default:
    return Member{};
  }
}

// D20 devices are D24 ones for every member that keeps all bits.
template <class Ops, bool Capture>
auto memberFor(DeviceFormat device, std::int32_t hostBits, std::int32_t channels) {
  using Member = std::conditional_t<Capture, ToHostMember, FromHostMember>;
  switch (device) {
  case DeviceFormat::D16:
    return memberFor<Ops, DeviceD16, Capture>(hostBits, channels);
  case DeviceFormat::D20:
  case DeviceFormat::D24:
    return memberFor<Ops, DeviceD24, Capture>(hostBits, channels);
  case DeviceFormat::D24be:
    return memberFor<Ops, DeviceD24be, Capture>(hostBits, channels);
  case DeviceFormat::D24mix:
    return memberFor<Ops, DeviceD24mix, Capture>(hostBits, channels);
  case DeviceFormat::D32:
    return memberFor<Ops, DeviceD32, Capture>(hostBits, channels);
  default:
    return Member{};
  }
}

template <class Ops>
ToHostMember toHostFor(DeviceFormat device, std::int32_t hostBits, std::int32_t channels) {
  return memberFor<Ops, true>(device, hostBits, channels);
}

template <class Ops>
FromHostMember fromHostFor(DeviceFormat device, std::int32_t hostBits, std::int32_t channels) {
  return memberFor<Ops, false>(device, hostBits, channels);
}

template <class Ops>
constexpr VectorMembers kMembersOf = {&toHostFor<Ops>, &fromHostFor<Ops>};

} // namespace
