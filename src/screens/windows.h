// The program's static window records, each with its monochrome twin.
#pragma once

#include "shell/services.h"
#include "winlib/window.h"

namespace gm::screens {

using winlib::att_pair;
using winlib::framed;
using winlib::mono_twin;
using winlib::window_rec;

// The attribute pairs most windows use: grey on blue around bright white on blue, and the
// other way round.
constexpr att_pair blue_dialog = {0x17, 0x1F};
constexpr att_pair blue_menu = {0x1F, 0x17};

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

}  // namespace gm::screens
