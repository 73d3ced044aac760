// The run sequence, from the title to the return to DOS or the restart.
#pragma once

#include <cstdint>

#include "services/state.h"

namespace gm::shell {

// The program's entry point. Returns when the program returns to DOS.
void main();

// Puts every global of the program (all folders) back as at load.
void reset_program_state();

}  // namespace gm::shell
