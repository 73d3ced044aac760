/*
 * Drops the whole window stack at once, freeing each save image without repainting the screen, and
 * leaves the shared state empty.
 */
#include "winlib/alloc.h"
#include "winlib/window.h"

namespace gm::winlib {

void release_windows() {
  for (window_rec* w = state.last_wndw; w != nullptr;) {
    window_rec* below = w->prev_wndw;
    free_buffer(w->image);
    w->image = nullptr;
    w->prev_wndw = nullptr;
    w->next_wndw = nullptr;
    w = below;
  }
  state.first_wndw = nullptr;
  state.last_wndw = nullptr;
}

}  // namespace gm::winlib
