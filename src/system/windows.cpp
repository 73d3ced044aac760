/*
 * Defines three window records and their monochrome twins. Each pair starts from one constexpr
 * record, with mono_twin deriving the second from the first, so an edit to that record feeds both
 * initialisers.
 */
#include "system/windows.h"

#include "services/look.h"
#include "state/state.h"

namespace gm::system {

using shell::blue_dialog;
using winlib::framed;
using winlib::mono_twin;

namespace {
constexpr window_rec chksys_colour = framed(blue_dialog, 5, 4, 75, 20);
constexpr window_rec settype_colour = framed(blue_dialog, 5, 8, 75, 20);
constexpr window_rec warn_colour = framed({0x47, 0x4F}, 6, 4, 69, 15);  // white on red
}  // namespace

GM_STATE(window_rec) chksys = chksys_colour, mono_chksys = mono_twin(chksys_colour);
GM_STATE(window_rec) settype = settype_colour, mono_settype = mono_twin(settype_colour);
GM_STATE(window_rec) warn = warn_colour, mono_warn = mono_twin(warn_colour);

}  // namespace gm::system
