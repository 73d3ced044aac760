// The program's static window records, each with its monochrome twin.
#pragma once

#include "winlib/window.h"

namespace gm::screens {

using winlib::window_rec;

// System check and installation.
extern window_rec chksys, mono_chksys;
extern window_rec settype, mono_settype;
extern window_rec warn, mono_warn;

// Picks the record for the current display kind (colour or monochrome twin).
window_rec* pick(window_rec& colour, window_rec& monochrome);

// Puts the six records above back as at load (no open-window bookkeeping left).
void reset_windows();

}  // namespace gm::screens
