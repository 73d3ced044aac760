// Framed boxes, drawn at once or growing out of their centre, and interior fills.
#include <algorithm>

#include "winlib/window.h"

namespace gm::winlib {

namespace {

// The complete frame of the box in the order the exploding box finishes with: top, right,
// bottom and left sides, then the corners.
void final_frame(int left, int top, int right, int bottom, const window_rec* w, int att) {
  h_line(left + 1, top, att, w->top_ch, right - left - 1);
  // The sides run on into the bottom corner cells (top 5 and bottom 9 give four cells, rows 6 to
  // 9), so the corners must be written last.
  v_line(right, top + 1, att, w->right_ch, bottom - top);
  h_line(left + 1, bottom, att, w->bottom_ch, right - left - 1);
  v_line(left, top + 1, att, w->left_ch, bottom - top);
  write_al(left, top, att, w->ul_ch);
  write_al(right, top, att, w->ur_ch);
  write_al(left, bottom, att, w->ll_ch);
  write_al(right, bottom, att, w->lr_ch);
}

// One intermediate frame of the exploding box: full-width top and bottom, sides between.
void growing_frame(int left, int top, int right, int bottom, const window_rec* w, int att) {
  // The horizontals cover the corner cells too, so here the sides stop a row short and the corners
  // overwrite the ends.
  h_line(left, top, att, w->top_ch, right - left + 1);
  v_line(right, top + 1, att, w->right_ch, bottom - top - 1);
  h_line(left, bottom, att, w->bottom_ch, right - left + 1);
  v_line(left, top + 1, att, w->left_ch, bottom - top - 1);
  write_al(right, top, att, w->ur_ch);
  write_al(right, bottom, att, w->lr_ch);
  write_al(left, top, att, w->ul_ch);
  write_al(left, bottom, att, w->ll_ch);
}

void pause(unsigned iterations) {
  volatile unsigned counter = 0;  // kept by the compiler, so the loop is really run
  for (unsigned i = 0; i < iterations; ++i) counter = i;
  (void)counter;
}

}  // namespace

unsigned ex_box_pause(uint16_t delay) {
  // The cap comes before the tripling, so the result is at most 64800: a delay of 30000 becomes
  // 21600, then 64800 when _retrace is 0.
  unsigned iterations = std::min<unsigned>(delay, 21600);
  if (state._retrace == 0) iterations *= 3;
  return iterations;
}

// Takes the frame's coordinates and fills only the cells inside them; a box without an interior is
// left alone.
void fill_box(int left, int top, int right, int bottom, int ch, int attr) {
  if (bottom - top <= 1 || right - left <= 1) return;
  for (int row = top + 1; row < bottom; ++row) h_line(left + 1, row, attr, ch, right - left - 1);
}

void draw_box(int left, int top, int right, int bottom, const window_rec* chars, int frame_att,
              int interior_att) {
  // A box one row high or one column wide gets only its lines, without corners or interior.
  if (right > left) {
    h_line(left + 1, top, frame_att, chars->top_ch, right - left - 1);
    h_line(left + 1, bottom, frame_att, chars->bottom_ch, right - left - 1);
  }
  if (bottom > top) {
    v_line(left, top + 1, frame_att, chars->left_ch, bottom - top);
    v_line(right, top + 1, frame_att, chars->right_ch, bottom - top);
  }
  if (right <= left || bottom <= top) return;
  write_al(left, top, frame_att, chars->ul_ch);
  write_al(right, top, frame_att, chars->ur_ch);
  write_al(left, bottom, frame_att, chars->ll_ch);
  write_al(right, bottom, frame_att, chars->lr_ch);
  if (right == left + 1 || bottom == top + 1) return;
  fill_box(left, top, right, bottom, ' ', interior_att);
}

void draw_ex_box(int left, int top, int right, int bottom, const window_rec* chars, int frame_att,
                 int interior_att, uint16_t delay) {
  if (bottom <= top || right <= left) return;
  if (delay == 0) {
    draw_box(left, top, right, bottom, chars, frame_att, interior_att);
    return;
  }
  const unsigned iterations = ex_box_pause(delay);
  const bool tiny = right - left == 1 && bottom - top == 1;

  // Starts at the centre and grows by a row and three columns a side per pass, clamped to the
  // target. Columns 10 to 30 and rows 5 to 15 start as 19 to 20 and 9 to 10 and take five passes,
  // the bottom edge arriving last.
  int t = std::max((top + bottom) / 2 - 1, top);
  int b = (top + bottom) / 2;
  int l = std::max((left + right) / 2 - 1, left);
  int r = (left + right) / 2;
  while (t > top || b < bottom || l > left || r < right) {
    growing_frame(l, t, r, b, chars, frame_att);
    pause(iterations);
    t = std::max(t - 1, top);
    b = std::min(b + 1, bottom);
    r = std::min(r + 3, right);
    l = std::max(l - 3, left);
    // Clearing the enlarged interior wipes the parts of the last frame that now lie inside it.
    if (!tiny) fill_box(l, t, r, b, ' ', interior_att);
  }
  // The loop ends once the full size is reached, before drawing it, so that frame is drawn here.
  final_frame(left, top, right, bottom, chars, frame_att);
  fill_box(left, top, right, bottom, ' ', interior_att);
}

}  // namespace gm::winlib
