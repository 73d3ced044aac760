#include "system/system.h"

namespace gm::system {

// Puts this folder's globals back as at load. Each global defined in this folder is listed here.
void reset_state() {
  at = 0;
  ps2 = 0;
  sysinfoptr = {};
  cmoschksum = 0;
  drivec = 0;
  drived = 0;
}

}  // namespace gm::system
