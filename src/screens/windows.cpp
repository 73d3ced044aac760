#include "screens/windows.h"

#include "shell/services.h"

namespace gm::screens {

window_rec chksys = {GM_DOUBLE_FRAME, 0x17, 0x1F, 5, 4, 75, 20};
window_rec mono_chksys = {GM_DOUBLE_FRAME, 0x0F, 0x07, 5, 4, 75, 20};
window_rec settype = {GM_DOUBLE_FRAME, 0x17, 0x1F, 5, 8, 75, 20};
window_rec mono_settype = {GM_DOUBLE_FRAME, 0x0F, 0x07, 5, 8, 75, 20};
window_rec warn = {GM_DOUBLE_FRAME, 0x47, 0x4F, 6, 4, 69, 15};
window_rec mono_warn = {GM_DOUBLE_FRAME, 0x0F, 0x07, 6, 4, 69, 15};

window_rec* pick(window_rec& colour, window_rec& monochrome) {
  return shell::mono == 1 ? &monochrome : &colour;
}

}  // namespace gm::screens
