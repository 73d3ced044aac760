// The window records of the installed-drive report and the installation dialog, each with its
// monochrome twin; the system-check screen shows its drive report in chksys.
#pragma once

#include "state/state.h"
#include "winlib/window.h"

namespace gm::system {

using winlib::window_rec;

GM_STATE_EXTERN window_rec chksys, mono_chksys;
GM_STATE_EXTERN window_rec settype, mono_settype;
GM_STATE_EXTERN window_rec warn, mono_warn;

}  // namespace gm::system
