// What the window and menu records of every screen share: the choice between a colour record
// or attribute and its monochrome twin, and the attribute pairs most windows use.
#pragma once

#include "services/services.h"
#include "winlib/window.h"

namespace gm::shell {

// Grey on blue around bright white on blue, and the other way round.
constexpr winlib::att_pair blue_dialog = {0x17, 0x1F};
constexpr winlib::att_pair blue_menu = {0x1F, 0x17};

// A text attribute in colour and its monochrome twin.
struct shade {
  int16_t colour, mono;
};
constexpr shade bright_text = {0x1F, 0x0F};  // bright white on blue; bright white on black
constexpr shade plain_text = {0x17, 0x07};   // light grey on blue; light grey on black

// What the display in use takes of a colour thing and its monochrome twin: a record (a window
// or a menu), a record pointer, or an attribute.
template <class Rec>
Rec* pick(Rec& colour, Rec& monochrome) {
  return state.mono == 1 ? &monochrome : &colour;
}
inline winlib::window_rec* pick(winlib::window_rec* colour, winlib::window_rec* monochrome) {
  return state.mono == 1 ? monochrome : colour;
}
inline int pick(shade s) { return state.mono == 1 ? s.mono : s.colour; }

}  // namespace gm::shell
