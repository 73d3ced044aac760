#include "shell/run.h"
#include "shell/services.h"

namespace gm::shell {

// Puts this folder's globals back as at load. Each global defined in this folder is listed here.
void reset_state() {
  mono = 0;
  screenbase = {0xB800, 0x0000};
  cursor_start = cursor_stop = 0;
  c = 0;
  quit = 0;
  old_pos = 0;
  overide = 0;
  must_boot = 0;
}

}  // namespace gm::shell
