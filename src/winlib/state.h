// Globals of the library that are not part of its public headers.
#pragma once

#include "state/state.h"

namespace gm::winlib {

GM_STATE_EXTERN int alloc_failure_countdown;  // see fail_allocation

}  // namespace gm::winlib
