// The window records of the installed-drive report and the installation dialog, each with its
// monochrome twin; the system-check screen shows its drive report in chksys.
#pragma once

#include "winlib/window.h"

namespace gm::system {

using winlib::window_rec;

extern window_rec chksys, mono_chksys;
extern window_rec settype, mono_settype;
extern window_rec warn, mono_warn;

}  // namespace gm::system
