#include "screens/output.h"
#include "screens/screens.h"

namespace gm::screens {

// Puts this folder's globals back as at load. Each global defined in this folder is listed here.
void reset_state() {
  reset_output_state();  // printer, file, out, fname
}

}  // namespace gm::screens
