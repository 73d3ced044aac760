// What the window and menu records of every screen share: the choice between a colour record
// and its monochrome twin, and the attribute pairs most windows use.
#pragma once

#include "shell/services.h"
#include "winlib/window.h"

namespace gm::shell {

// Grey on blue around bright white on blue, and the other way round.
constexpr winlib::att_pair blue_dialog = {0x17, 0x1F};
constexpr winlib::att_pair blue_menu = {0x1F, 0x17};

// Picks the record (a window or a menu) for the current display kind: the colour record or its
// monochrome twin.
template <class Rec>
Rec* pick(Rec& colour, Rec& monochrome) {
  return mono == 1 ? &monochrome : &colour;
}

}  // namespace gm::shell
