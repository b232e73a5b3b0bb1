// The program's match finder and parse (match_finder.inc, lazy_parse.inc),
// compiled once with SSE2 and once with AVX2, each time over the primitives
// of its instruction set (match_primitives.h).
#include <cstdint>
#include <utility>

#include "deflate/match_primitives.h"
#include "deflate/state.h"

namespace deflate::internal {

namespace sse2 {
#include "deflate/match_finder.inc"
// The parse, over the finder above.
#include "deflate/lazy_parse.inc"

template void Process<false>(State& s, bool finishing);
}  // namespace sse2

S2P_AVX2_BEGIN

namespace avx2 {
#include "deflate/match_finder.inc"
// The parse, over the finder above.
#include "deflate/lazy_parse.inc"

template void Process<false>(State& s, bool finishing);
}  // namespace avx2

S2P_AVX2_END

}  // namespace deflate::internal
