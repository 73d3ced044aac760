// The interface notes the model browser pops up on Enter: the writers of their texts (their
// windows, one per note with its monochrome twin, are in screens/state.h).
#pragma once

#include "screens/state.h"
#include "winlib/window.h"

namespace gm::screens {

using winlib::window_rec;

// Each writes its note into the top window from the cursor; no note ends in a line break, so
// no note window scrolls.
void write_scsi1();
void write_scsi2();
void write_ide();
void write_mfm();
void write_rll();
void write_esdi();
void write_xtbus();
void write_xtat();

}  // namespace gm::screens
