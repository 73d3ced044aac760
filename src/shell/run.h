// The run sequence, from the title to the return to DOS or the restart.
#pragma once

#include <cstdint>

#include "state/state.h"

namespace gm::shell {

GM_STATE_EXTERN int16_t old_pos;  // cursor position at start, row high byte, column low byte

// The program's entry point. Returns when the program returns to DOS.
void main();

// Puts every global of the program (all folders) back as at load.
void reset_program_state();

}  // namespace gm::shell
