// The program's static window records, each with its monochrome twin.
#pragma once

#include "shell/services.h"
#include "winlib/window.h"

namespace gm::screens {

using winlib::window_rec;

// System check and installation.
extern window_rec chksys, mono_chksys;
extern window_rec settype, mono_settype;
extern window_rec warn, mono_warn;

// Picks the record (a window or a menu) for the current display kind: the colour record or its
// monochrome twin.
template <class Rec>
Rec* pick(Rec& colour, Rec& monochrome) {
  return shell::mono == 1 ? &monochrome : &colour;
}

// Puts the six records above back as at load (no open-window bookkeeping left).
void reset_windows();

}  // namespace gm::screens
