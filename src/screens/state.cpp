#include "screens/screens.h"

namespace gm::screens {

// Puts this folder's globals back as at load. Each global defined in this folder is listed here.
void reset_state() {}

}  // namespace gm::screens
