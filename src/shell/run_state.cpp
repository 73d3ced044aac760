/*
 * Places one 16-bit global, loaded as 0, in the gm_state section.
 */
#include "shell/run.h"
#include "state/state.h"

namespace gm::shell {

GM_STATE(int16_t) old_pos = 0;

}  // namespace gm::shell
