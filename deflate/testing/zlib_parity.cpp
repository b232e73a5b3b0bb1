// The tests' parity mode: the match finder and the lazy parse compiled with
// zlib's hash and zlib's parse, whose stream is zlib's level 6 byte for byte,
// so that the parse, the window's moves and the block coder are checked
// against zlib itself. The program does not hold it.
#include <cstdint>
#include <utility>

#include "deflate/match_primitives.h"
#include "deflate/state.h"
#include "deflate/testing/test_seam.h"

namespace deflate::internal {

namespace sse2::parity {
#include "deflate/match_finder.inc"
// The parse, over the finder above.
#include "deflate/lazy_parse.inc"
}  // namespace sse2::parity

Encoder TestSeam::NewEncoder(Consumer& out, const Settings& settings) {
  Options options{.sse2Only = settings.sse2Only, .rebaseAt = settings.rebaseAt};
  if (settings.zlibHash) options.parse = &sse2::parity::Process<true>;
  return Encoder(out, options);
}

}  // namespace deflate::internal
