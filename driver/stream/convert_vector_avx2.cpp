// The members with AVX2: two blocks of frames at once, one in each half of a register.
#define KX_VECTOR_TARGET __attribute__((target("avx2")))
#include <driver/stream/convert_vector_ops256.h>
// The body after the operations it is written over.
#include <driver/stream/convert_vector_body.h>

const VectorMembers kAvx2Members = kMembersOf<Ops256>;
