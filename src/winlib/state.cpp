#include "winlib/state.h"

#include "winlib/alloc.h"
#include "winlib/field.h"
#include "winlib/window.h"

namespace gm::winlib {

// Puts this folder's globals back as at load. Each global defined in this folder is listed here.
void reset_state() {
  _vid_buf = static_cast<int16_t>(0xB000);
  _vid_type = 0;
  _color = 0;
  _retrace = 0;

  // Forget the open windows, top down, freeing their save images.
  for (window_rec* w = last_wndw; w != nullptr;) {
    window_rec* below = w->prev_wndw;
    free_buffer(w->image);
    w->image = nullptr;
    w->prev_wndw = nullptr;
    w->next_wndw = nullptr;
    w = below;
  }
  first_wndw = nullptr;
  last_wndw = nullptr;

  for (char& ch : temp_str) ch = '\0';
  insert_flag = 0;
  alloc_failure_countdown = 0;
}

}  // namespace gm::winlib
