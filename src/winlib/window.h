// The text window library: direct screen access, boxes, the window stack, text output in
// windows and on the screen, and window titles. An 80x25 text screen, display page 0.
#pragma once

#include <cstdint>

#include "machine/keys.h"
#include "winlib/state.h"

namespace gm::winlib {

// ---- Direct screen access -------------------------------------------------------------------

// Key codes as key() returns them: a character code, or a scan code times 256.
namespace keys {
using machine::key_code;
inline constexpr int bksp = key_code("Bksp"), tab = key_code("Tab"), enter = key_code("Enter"),
                     esc = key_code("Esc");
inline constexpr int f1 = key_code("F1"), home = key_code("Home"), up = key_code("Up"),
                     pgup = key_code("PgUp"), left = key_code("Left"), right = key_code("Right"),
                     end = key_code("End"), down = key_code("Down"), pgdn = key_code("PgDn"),
                     ins = key_code("Ins"), del = key_code("Del");
}  // namespace keys

int vid_type();
void write_al(int col, int row, int attr, int ch);
void h_line(int col, int row, int attr, int ch, int count);
void v_line(int col, int row, int attr, int ch, int count);
void vert_line(int ch, int attr, int count);
int change_att(int col, int row, int count, int attr);
void save_scn(int left, int top, int right, int bottom, uint8_t* buffer);
void rest_scn(int left, int top, int right, int bottom, const uint8_t* buffer);
void scroll(int left, int top, int right, int bottom, int lines, int direction, int attr);
void cls();
void cursor(int col, int row);
void curs(int packed);
int get_curs();
void get_cursor(int* col, int* row);
int key();

// ---- Window records and the window stack ----------------------------------------------------

struct window_rec {
  int16_t left_ch, top_ch, right_ch, bottom_ch, ul_ch, ur_ch, ll_ch, lr_ch;
  int16_t fill_ch;
  int16_t border_att;
  int16_t window_att;
  int16_t left, top, right, bottom;
  // Kept by the library while the window is open.
  int16_t curs_row = 0;
  int16_t curs_col = 0;
  int16_t image_size = 0;
  window_rec* prev_wndw = nullptr;
  window_rec* next_wndw = nullptr;
  uint8_t* image = nullptr;
  bool operator==(const window_rec&) const = default;
};

// The attributes of a window: its frame and its interior.
struct att_pair {
  int16_t border, window;
};

// A closed window at (left, top)-(right, bottom) with the double-line frame every window of
// the program uses and a blank fill.
constexpr window_rec framed(att_pair att, int16_t left, int16_t top, int16_t right,
                            int16_t bottom) {
  return {0xBA, 0xCD,       0xBA,       0xCD, 0xC9, 0xBB,  0xC8,  0xBC,
          ' ',  att.border, att.window, left, top,  right, bottom};
}

// The monochrome twin of a colour window: the same frame and place, bright white around white
// on black unless told otherwise.
constexpr att_pair mono_att = {0x0F, 0x07};
constexpr window_rec mono_twin(window_rec colour, att_pair att = mono_att) {
  colour.border_att = att.border;
  colour.window_att = att.window;
  return colour;
}

// ---- Boxes ----------------------------------------------------------------------------------

void draw_box(int left, int top, int right, int bottom, const window_rec* chars, int frame_att,
              int interior_att);
void draw_ex_box(int left, int top, int right, int bottom, const window_rec* chars, int frame_att,
                 int interior_att, uint16_t delay);
// Busy-loop iterations draw_ex_box pauses between frames for a delay: at most 21600, three
// times as many when writes do not wait for the retrace.
unsigned ex_box_pause(uint16_t delay);
void fill_box(int left, int top, int right, int bottom, int ch, int attr);

// ---- Windows --------------------------------------------------------------------------------

// 0, or -1 when the window's save image cannot be had or the window is open already
// (nothing is then changed or drawn).
[[nodiscard]] int create_window(window_rec* w);
[[nodiscard]] int open_window(window_rec* w);
[[nodiscard]] int open_ex_window(window_rec* w, uint16_t delay);
// Both do nothing to a window that is not open.
void close_window(window_rec* w);
void activate(window_rec* w);
inline bool is_open(const window_rec* w) { return w->image != nullptr; }
void shuffle_image(window_rec* w, uint8_t* scratch);
void fill_window(window_rec* w);
void clear_window();
void scroll_window(int lines, int direction);
void cursor_window(int col, int row);
void move_window(window_rec* w, int direction, int steps);

// ---- Text output ----------------------------------------------------------------------------

void wprint_string_att(const char* text, int attr);
void wprint_string(const char* text);
int wprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int fprint_window(window_rec* w, const char* format, ...) __attribute__((format(printf, 2, 3)));
void print_string(const char* text, int attr);
int aprintf(int attr, const char* format, ...) __attribute__((format(printf, 2, 3)));
void left_just_str(const char* source, char* dest, int width);
void right_just_str(const char* source, char* dest, int width);
void write_str(int col, int row, const char* text, int attr);

// ---- Titles ---------------------------------------------------------------------------------

void title_window(window_rec* w, const char* title, int attr, int position);
void clear_wndw_title(window_rec* w, int line);

// Forgets the open windows, freeing their save images (before program state is put back as at
// load, which would lose the only pointers to them).
void release_windows();

}  // namespace gm::winlib
