// Globals of the library that are not part of its public headers.
#pragma once

namespace gm::winlib {

extern int alloc_failure_countdown;  // see fail_allocation

}  // namespace gm::winlib
