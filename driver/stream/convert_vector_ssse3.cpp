// The members with SSSE3: byte shuffles pack and order the 24-bit samples; pairs without a
// 24-bit side are left to SSE2.
#define KX_VECTOR_TARGET __attribute__((target("ssse3")))
#include <driver/stream/convert_vector_ops128.h>
// The body after the operations it is written over.
#include <driver/stream/convert_vector_body.h>

const VectorMembers kSsse3Members = kMembersOf<Ops128<true>>;
