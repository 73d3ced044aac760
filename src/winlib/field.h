// Field input: typing and editing a fixed-length text field at the cursor.
#pragma once

#include "winlib/state.h"

namespace gm::winlib {

// The code of the key that ended the input, or 0 when the cursor reached the field's end.
[[nodiscard]] int get_field(char* buffer, int length, int attr, int right_justify, int mark_blanks);
void update_ins_flag();

}  // namespace gm::winlib
