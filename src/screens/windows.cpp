/*
 * Defines the system-check, installation and warning windows as writable globals, each a colour
 * record with a monochrome twin, initialised from constants that the reset copies back.
 */
#include "screens/windows.h"

namespace gm::screens {

namespace {
// The records as at load; the library keeps its stack links and saved screen in them.
constexpr window_rec chksys_init = {GM_DOUBLE_FRAME, 0x17, 0x1F, 5, 4, 75, 20};
constexpr window_rec mono_chksys_init = {GM_DOUBLE_FRAME, 0x0F, 0x07, 5, 4, 75, 20};
constexpr window_rec settype_init = {GM_DOUBLE_FRAME, 0x17, 0x1F, 5, 8, 75, 20};
constexpr window_rec mono_settype_init = {GM_DOUBLE_FRAME, 0x0F, 0x07, 5, 8, 75, 20};
constexpr window_rec warn_init = {GM_DOUBLE_FRAME, 0x47, 0x4F, 6, 4, 69, 15};
constexpr window_rec mono_warn_init = {GM_DOUBLE_FRAME, 0x0F, 0x07, 6, 4, 69, 15};
}  // namespace

window_rec chksys = chksys_init;
window_rec mono_chksys = mono_chksys_init;
window_rec settype = settype_init;
window_rec mono_settype = mono_settype_init;
window_rec warn = warn_init;
window_rec mono_warn = mono_warn_init;

// Overwrites whole records, including the library's stack links and saved screen, so none of these
// windows should be open when it runs.
void reset_windows() {
  chksys = chksys_init;
  mono_chksys = mono_chksys_init;
  settype = settype_init;
  mono_settype = mono_settype_init;
  warn = warn_init;
  mono_warn = mono_warn_init;
}

}  // namespace gm::screens
