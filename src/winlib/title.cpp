// Titles in the top or bottom frame line of a window.
#include <cstring>

#include "winlib/window.h"

namespace gm::winlib {

// Works out a start column and row from position, then writes the title over the frame. Position 2
// and unlisted values keep the default, centred in the top line.
void title_window(window_rec* w, const char* title, int attr, int position) {
  activate(w);
  int n = static_cast<int>(std::strlen(title));
  // With left 0 and right 20 at most 18 characters are kept. A window too narrow for a title gives
  // n <= 0 and nothing is written.
  if (n > w->right - w->left - 2) n = w->right - w->left - 2;
  const int centre = w->left + (w->right - w->left) / 2 - n / 2;
  int row = w->top;
  int col = centre;
  switch (position) {
    case 1:
      col = w->left + 1;
      break;
    case 3:
      col = w->right - n;
      break;
    case 4:
      row = w->bottom;
      col = w->left + 1;
      break;
    case 5:
      row = w->bottom;
      break;
    case 6:
      row = w->bottom;
      col = w->right - n;
      break;
    default:
      break;
  }
  for (int i = 0; i < n; ++i) write_al(col + i, row, attr, static_cast<unsigned char>(title[i]));
}

void clear_wndw_title(window_rec* w, int line) {
  activate(w);
  const int att = w->border_att;
  const int width = w->right - w->left - 1;
  if (line == 0) {
    write_al(w->left, w->top, att, w->ul_ch);
    h_line(w->left + 1, w->top, att, w->top_ch, width);
    write_al(w->right, w->top, att, w->ur_ch);
  } else {
    write_al(w->left, w->bottom, att, w->ll_ch);
    h_line(w->left + 1, w->bottom, att, w->bottom_ch, width);
    write_al(w->right, w->bottom, att, w->lr_ch);
  }
}

}  // namespace gm::winlib
