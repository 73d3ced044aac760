#include "biostable/state.h"
#include "catalogue/state.h"
#include "screens/state.h"
#include "services/state.h"
#include "shell/run.h"
#include "system/state.h"
#include "winlib/state.h"
#include "winlib/window.h"

namespace gm::shell {

void reset_program_state() {
  winlib::release_windows();  // their save images are on the heap, reached only from the stack
  winlib::state = winlib::State{};
  catalogue::state = catalogue::State{};
  shell::state = shell::State{};
  biostable::state = biostable::State{};
  system::state = system::State{};
  screens::state = screens::State{};
  // The screens' set is shown on one thread only: a thread that showed none only reads it.
  if (screens::screen_state != screens::Screens{}) screens::screen_state = screens::Screens{};
}

}  // namespace gm::shell
