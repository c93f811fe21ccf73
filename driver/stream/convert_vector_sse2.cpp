// The members with SSE2 alone: no byte shuffles, so no 24-bit side.
#define KX_VECTOR_TARGET __attribute__((target("sse2")))
#include <driver/stream/convert_vector_ops128.h>
// The body after the operations it is written over.
#include <driver/stream/convert_vector_body.h>

const VectorMembers kSse2Members = kMembersOf<Ops128<false>>;
