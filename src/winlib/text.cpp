// Text output at the cursor, in the top window or on the whole screen, formatted output into
// temp_str, fixed-width strings and plain cell writes.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "winlib/state.h"
#include "winlib/window.h"

namespace gm::winlib {

namespace {

// The area text flows in: first column, wrap column, last row, and how a new line scrolls.
struct Flow {
  // Text fills first_col up to wrap_col - 1. In a window wrap_col is the right frame column, so a
  // line breaks before the frame.
  int first_col;
  int wrap_col;
  int last_row;
  int tab_origin;
  int scroll_left, scroll_top, scroll_right, scroll_bottom, scroll_att;
};

// On last_row the row number stays as it is and the area scrolls by one line instead, so the
// caller writes on at the same row.
void new_line(const Flow& f, int& row) {
  if (row == f.last_row)
    scroll(f.scroll_left, f.scroll_top, f.scroll_right, f.scroll_bottom, 1, 0, f.scroll_att);
  else
    ++row;
}

void flow_text(const Flow& f, const char* text, int attr) {
  int col = 0;
  int row = 0;
  get_cursor(&col, &row);
  auto put = [&](int ch) {
    // The wrap waits for the next character, so a line that is filled exactly and then followed by
    // '\n' moves down one row, not two.
    if (col == f.wrap_col) {
      col = f.first_col;
      new_line(f, row);
    }
    write_al(col, row, attr, ch);
    ++col;
  };
  for (const char* p = text; *p != '\0'; ++p) {
    const auto ch = static_cast<unsigned char>(*p);
    if (ch == '\t') {
      // At 3 columns from tab_origin this gives 8 - 3 = 5 blanks. The count is fixed beforehand,
      // so a tab that reaches wrap_col carries its remaining blanks onto the next line.
      for (int n = 8 - (col - f.tab_origin) % 8; n > 0; --n) put(' ');
    } else if (ch == '\n') {
      col = f.first_col;
      new_line(f, row);
    } else if (ch == '\r') {
      col = f.first_col;
    } else {
      put(ch);
    }
  }
  // With no further character to trigger the wrap, it is done here, so the cursor is not left on
  // wrap_col.
  if (col == f.wrap_col) {
    col = f.first_col;
    new_line(f, row);
  }
  cursor(col, row);
}

__attribute__((format(printf, 1, 0))) int format_temp(const char* format, va_list args) {
  const int n = std::vsnprintf(state.temp_str, sizeof state.temp_str, format, args);
  if (n < 0) {
    state.temp_str[0] = '\0';
    return 0;
  }
  // vsnprintf returns the length the full text would have had. Text beyond 255 characters is cut,
  // so the stored length is measured instead.
  return static_cast<int>(std::strlen(state.temp_str));
}

}  // namespace

void wprint_string_att(const char* text, int attr) {
  const window_rec* w = state.last_wndw;
  int col = 0;
  int row = 0;
  get_cursor(&col, &row);
  // A cursor outside the top window is moved into it first; flow_text then reads the new position.
  // A window must be open, as last_wndw is used unchecked.
  if (col < w->left || col > w->right || row < w->top || row > w->bottom) cursor_window(0, 0);
  const Flow f{w->left + 1, w->right,     w->bottom - 1, w->left + 1,  w->left + 1,
               w->top + 1,  w->right - 1, w->bottom - 1, w->window_att};
  flow_text(f, text, attr);
}

void wprint_string(const char* text) { wprint_string_att(text, state.last_wndw->window_att); }

int wprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = format_temp(format, args);
  va_end(args);
  wprint_string(state.temp_str);
  return n;
}

int fprint_window(window_rec* w, const char* format, ...) {
  // Must come before the output, because wprint_string writes to last_wndw and not to w.
  activate(w);
  va_list args;
  va_start(args, format);
  const int n = format_temp(format, args);
  va_end(args);
  wprint_string(state.temp_str);
  return n;
}

void print_string(const char* text, int attr) {
  const Flow f{0, 79, 24, 0, 0, 0, 79, 24, attr};
  flow_text(f, text, attr);
}

int aprintf(int attr, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = format_temp(format, args);
  va_end(args);
  print_string(state.temp_str, attr);
  return n;
}

// Cuts or pads to exactly width characters; dest needs width + 1 bytes for the terminator.
void left_just_str(const char* source, char* dest, int width) {
  int i = 0;
  for (; i < width && source[i] != '\0'; ++i) dest[i] = source[i];
  for (; i < width; ++i) dest[i] = ' ';
  dest[width] = '\0';
}

// "abc" in width 5 becomes two blanks and "abc". A source longer than width gets no padding and
// keeps its first width characters, not its last.
void right_just_str(const char* source, char* dest, int width) {
  const int len = static_cast<int>(std::strlen(source));
  const int pad = len < width ? width - len : 0;
  for (int i = 0; i < pad; ++i) dest[i] = ' ';
  for (int i = pad; i < width; ++i) dest[i] = source[i - pad];
  dest[width] = '\0';
}

void write_str(int col, int row, const char* text, int attr) {
  for (const char* p = text; *p != '\0'; ++p, ++col)
    write_al(col, row, attr, static_cast<unsigned char>(*p));
}

}  // namespace gm::winlib
