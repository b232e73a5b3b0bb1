// Linked into every test program (s2p_add_test) and never into the exe:
// streams pull the C++ library's locale and stream machinery into whatever
// links them.
#include <ostream>

#include "base/error.h"

namespace base {

std::ostream& operator<<(std::ostream& out, const Error& error) { return out << error.Message(); }

}  // namespace base
