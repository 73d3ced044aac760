#include "biostable/biostable.h"

namespace gm::biostable {

// Puts this folder's globals back as at load. Each global defined in this folder is listed here.
void reset_state() {
  start_type_ptr = {};
  num_types = 0;
  searchptr = {};
  typeptr = {};
  count = 0;
  end = 0;
  found_type = 0;
  besttypeptr = {};
  foundcustom = 0;
}

}  // namespace gm::biostable
