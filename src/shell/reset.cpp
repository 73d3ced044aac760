#include "shell/run.h"
#include "state/state.h"
#include "winlib/window.h"

namespace gm::shell {

void reset_program_state() {
  winlib::release_windows();  // their save images are on the heap, reached only from the stack
  state::restore();
}

}  // namespace gm::shell
