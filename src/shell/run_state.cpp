#include "shell/run.h"
#include "state/state.h"

namespace gm::shell {

GM_STATE(int16_t) old_pos = 0;
GM_STATE(int16_t) overide = 0;
GM_STATE(uint8_t) must_boot = 0;

}  // namespace gm::shell
