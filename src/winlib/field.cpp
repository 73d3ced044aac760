// Field input: a fixed-length text field edited in place at the cursor.
#include "winlib/field.h"

#include <algorithm>
#include <cstring>

#include "winlib/state.h"
#include "winlib/window.h"

namespace gm::winlib {

void update_ins_flag() {}

namespace {

int text_len(const char* text) { return static_cast<int>(std::strlen(text)); }

// Removes the character at i; the rest of the text moves one place left.
void delete_at(char* buffer, int i) {
  const int len = text_len(buffer);
  if (i < len) std::memmove(buffer + i, buffer + i + 1, static_cast<std::size_t>(len - i));
}

void type_char(char* buffer, int length, int& i, char ch, bool right) {
  if (buffer[i] == '\0') {
    buffer[i] = ch;
    ++i;
    buffer[i] = '\0';  // whatever followed the old end is not part of the text
    return;
  }
  if (right && i > 0) --i;
  if (state.insert_flag == 1) {
    const int len = text_len(buffer);
    // Positions i .. length - 2 move one place right, the terminator with them when there is
    // room; a character at length - 1 is lost.
    const int moved = std::min(len - i + 1, length - 1 - i);
    if (moved > 0) std::memmove(buffer + i + 1, buffer + i, static_cast<std::size_t>(moved));
    buffer[i] = ch;
    ++i;
  } else {
    buffer[i] = ch;
    ++i;
    // The cursor of a right-justified field moves onto the next character, never past the end.
    if (right && buffer[i] != '\0') ++i;
  }
}

void redraw(const char* buffer, int length, int i, int col, int row, int attr, bool right,
            bool mark) {
  if (right) {
    right_just_str(buffer, state.temp_str, length);
    cursor(col + length - 1 - (text_len(buffer) - i), row);
  } else {
    left_just_str(buffer, state.temp_str, length);
    cursor(col + i, row);
  }
  if (mark) {
    if (state._vid_type != 0)
      std::replace(state.temp_str, state.temp_str + length, ' ', '_');
    else
      attr = (attr & 0xF8) | 1;
  }
  write_str(col, row, state.temp_str, attr);
}

}  // namespace

int get_field(char* buffer, int length, int attr, int right_justify, int mark_blanks) {
  const bool right = right_justify != 0;
  buffer[length] = '\0';
  int col = 0;
  int row = 0;
  get_cursor(&col, &row);
  int i = 0;
  for (;;) {
    const int k = key();
    int ended_by = -1;
    if (k == keys::ins) {
      state.insert_flag = state.insert_flag == 1 ? 0 : 1;
      update_ins_flag();
    } else if (k == keys::bksp) {
      if (i > 0) --i;
      delete_at(buffer, i);
    } else if (k == keys::del) {
      if (right && i > 0) --i;
      delete_at(buffer, i);
    } else if (k == keys::left) {
      if (i > 0) --i;
    } else if (k == keys::right) {
      if (buffer[i] != '\0' && i < length) ++i;
    } else if (k >= 0x20 && k <= 0xFF) {
      type_char(buffer, length, i, static_cast<char>(k), right);
    } else {
      ended_by = k;
    }
    redraw(buffer, length, i, col, row, attr, right, mark_blanks != 0);
    if (i == length) return 0;
    if (ended_by >= 0) return ended_by;
  }
}

}  // namespace gm::winlib
