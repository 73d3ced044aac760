#include "biostable/biostable.h"
#include "catalogue/catalogue.h"
#include "screens/screens.h"
#include "shell/run.h"
#include "shell/services.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::shell {

void reset_program_state() {
  winlib::reset_state();
  catalogue::reset_state();
  biostable::reset_state();
  system::reset_state();
  screens::reset_state();
  shell::reset_state();
}

}  // namespace gm::shell
