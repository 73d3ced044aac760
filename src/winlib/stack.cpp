// The stack of overlapping windows: opening, closing, re-layering and moving.
#include <algorithm>
#include <cstring>

#include "machine/text_screen.h"
#include "winlib/alloc.h"
#include "winlib/state.h"
#include "winlib/window.h"

namespace gm::winlib {

namespace {

constexpr int full_screen_bytes = static_cast<int>(machine::kScreenBytes);

bool cursor_inside(const window_rec* w, int col, int row) {
  return w->left < col && col < w->right && w->top < row && row < w->bottom;
}

}  // namespace

int create_window(window_rec* w) {
  // A window still open (one whose closing could not re-layer the stack) cannot be pushed a
  // second time without breaking the stack.
  if (is_open(w)) return -1;
  const int size = (w->right - w->left + 1) * (w->bottom - w->top + 1) * 2;
  uint8_t* image = alloc_buffer(size);
  if (image == nullptr) return -1;
  w->image_size = static_cast<int16_t>(size);
  w->image = image;
  save_scn(w->left, w->top, w->right, w->bottom, image);
  if (state.last_wndw == nullptr) {
    state.first_wndw = w;
    w->prev_wndw = nullptr;
  } else {
    state.last_wndw->next_wndw = w;
    w->prev_wndw = state.last_wndw;
  }
  w->next_wndw = nullptr;
  state.last_wndw = w;
  return 0;
}

int open_window(window_rec* w) {
  if (create_window(w) == -1) return -1;
  draw_box(w->left, w->top, w->right, w->bottom, w, w->border_att, w->window_att);
  fill_window(w);
  return 0;
}

int open_ex_window(window_rec* w, uint16_t delay) {
  if (create_window(w) == -1) return -1;
  draw_ex_box(w->left, w->top, w->right, w->bottom, w, w->border_att, w->window_att, delay);
  fill_window(w);
  return 0;
}

void close_window(window_rec* w) {
  if (!is_open(w)) return;
  activate(w);
  if (w != state.last_wndw) return;  // could not be brought to the top: leave everything as it is
  rest_scn(w->left, w->top, w->right, w->bottom, w->image);
  free_buffer(w->image);
  w->image = nullptr;
  state.last_wndw = w->prev_wndw;
  if (w == state.first_wndw) {
    state.first_wndw = nullptr;
    state.last_wndw = nullptr;
  } else {
    state.last_wndw->next_wndw = nullptr;  // the new top has nothing above it
  }
  w->prev_wndw = nullptr;
  w->next_wndw = nullptr;
}

void shuffle_image(window_rec* w, uint8_t* scratch) {
  save_scn(w->left, w->top, w->right, w->bottom, scratch);
  rest_scn(w->left, w->top, w->right, w->bottom, w->image);
  std::memcpy(w->image, scratch, static_cast<std::size_t>(w->image_size));
}

void activate(window_rec* w) {
  if (w == state.last_wndw || !is_open(w)) return;
  uint8_t* scratch = alloc_buffer(full_screen_bytes);
  if (scratch == nullptr) return;

  // Take every window from the top down to w off the screen.
  for (window_rec* p = state.last_wndw;; p = p->prev_wndw) {
    shuffle_image(p, scratch);
    if (p == w) break;
  }
  // Unlink w.
  window_rec* above = w->next_wndw;
  if (w == state.first_wndw) {
    state.first_wndw = above;
    above->prev_wndw = nullptr;
  } else {
    w->prev_wndw->next_wndw = above;
    above->prev_wndw = w->prev_wndw;
  }
  // Put the others back in stack order, then w on top of them.
  for (window_rec* p = above;; p = p->next_wndw) {
    shuffle_image(p, scratch);
    if (p == state.last_wndw) break;
  }
  shuffle_image(w, scratch);
  state.last_wndw->next_wndw = w;
  w->prev_wndw = state.last_wndw;
  w->next_wndw = nullptr;
  state.last_wndw = w;
  free_buffer(scratch);
}

void fill_window(window_rec* w) {
  if (w->fill_ch == 0) return;
  for (int row = w->top + 1; row < w->bottom; ++row)
    h_line(w->left + 1, row, w->window_att, w->fill_ch, w->right - w->left - 1);
}

void clear_window() { scroll_window(0, 0); }

void scroll_window(int lines, int direction) {
  const window_rec* w = state.last_wndw;
  scroll(w->left + 1, w->top + 1, w->right - 1, w->bottom - 1, lines, direction == 1 ? 1 : 0,
         w->window_att);
}

void cursor_window(int col, int row) {
  window_rec* w = state.last_wndw;
  int screen_col = w->left + col + 1;
  int screen_row = w->top + row + 1;
  if (screen_row >= w->bottom) screen_row = w->bottom - 1;
  if (screen_col >= w->right) screen_col = w->right - 1;
  cursor(screen_col, screen_row);
  w->curs_col = static_cast<int16_t>(screen_col - w->left);
  w->curs_row = static_cast<int16_t>(screen_row - w->top);
}

void move_window(window_rec* w, int direction, int steps) {
  // The picture buffer is had before anything changes, so that a failure leaves the stack and
  // the screen as they were.
  uint8_t* picture = alloc_buffer(w->image_size);
  if (picture == nullptr) return;
  activate(w);
  if (w != state.last_wndw) {
    free_buffer(picture);
    return;
  }
  steps = std::min(steps, 80);

  int col = 0;
  int row = 0;
  get_cursor(&col, &row);
  const bool inside = cursor_inside(w, col, row);

  save_scn(w->left, w->top, w->right, w->bottom, picture);
  rest_scn(w->left, w->top, w->right, w->bottom, w->image);
  for (int i = 0; i < steps; ++i) {
    int dc = 0;
    int dr = 0;
    if (direction == 1 && w->left > 0) dc = -1;
    if (direction == 2 && w->top > 0) dr = -1;
    if (direction == 3 && w->right < 79) dc = 1;
    if (direction == 4 && w->bottom < 24) dr = 1;
    w->left = static_cast<int16_t>(w->left + dc);
    w->right = static_cast<int16_t>(w->right + dc);
    w->top = static_cast<int16_t>(w->top + dr);
    w->bottom = static_cast<int16_t>(w->bottom + dr);
    col += dc;
    row += dr;
  }
  save_scn(w->left, w->top, w->right, w->bottom, w->image);
  rest_scn(w->left, w->top, w->right, w->bottom, picture);
  if (inside) cursor(col, row);
  free_buffer(picture);
}

}  // namespace gm::winlib
