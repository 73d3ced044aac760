// Field input: typing and editing a fixed-length text field at the cursor.
#pragma once

#include "state/state.h"

namespace gm::winlib {

GM_STATE_EXTERN int insert_flag;  // 0 overwrite, 1 insert; shared by all fields

// The code of the key that ended the input, or 0 when the cursor reached the field's end.
[[nodiscard]] int get_field(char* buffer, int length, int attr, int right_justify, int mark_blanks);
void update_ins_flag();

}  // namespace gm::winlib
