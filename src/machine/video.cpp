// The video BIOS (page 0 of text modes 2, 3 and 7), the text console and the DOS standard
// output, all over the same video memory and hardware cursor.
#include <algorithm>
#include <cstring>

#include "machine/emulated_pc.h"
#include "machine/pc_state.h"

namespace gm::machine {

void EmulatedPc::State::scroll(bool down, int lines, uint8_t attr, int top, int left, int bottom,
                               int right) {
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kCols - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;  // 0 lines blanks the whole rectangle
  for (int i = 0; i < height; ++i) {
    int dst = down ? bottom - i : top + i;
    int src = down ? dst - lines : dst + lines;
    bool from_screen = down ? src >= top : src <= bottom;
    // A row of the rectangle is one run of cells in video memory: moved or blanked at once.
    uint8_t* const to = &cell(dst, left, 0);
    const auto bytes = static_cast<std::size_t>(right - left + 1) * 2;
    if (from_screen) {
      std::memcpy(to, &cell(src, left, 0), bytes);
    } else {
      for (std::size_t b = 0; b < bytes; b += 2) {
        to[b] = ' ';
        to[b + 1] = attr;
      }
    }
  }
}

void EmulatedPc::State::line_feed(uint8_t fill_attr) {
  if (cur_row >= kRows - 1) {
    cur_row = kRows - 1;
    scroll(false, 1, fill_attr, 0, 0, kRows - 1, kCols - 1);
  } else {
    ++cur_row;
  }
}

// INT 10h function 0Eh over the DOS output: characters only; the new line at the bottom takes
// the attribute of the cell at the cursor.
void EmulatedPc::State::teletype(char ch) {
  auto at_cursor_attr = [&] {
    return cur_row < kRows && cur_col < kCols ? cell(cur_row, cur_col, 1) : uint8_t{0x07};
  };
  switch (ch) {
    case '\a':
      return;
    case '\b':
      if (cur_col > 0) --cur_col;
      return;
    case '\r':
      cur_col = 0;
      return;
    case '\n':
      if (cur_row >= kRows - 1) cur_row = kRows - 1;
      line_feed(at_cursor_attr());
      return;
    default:
      break;
  }
  if (cur_row >= kRows) cur_row = kRows - 1;
  if (cur_col >= kCols) cur_col = kCols - 1;
  cell(cur_row, cur_col, 0) = static_cast<uint8_t>(ch);
  if (++cur_col >= kCols) {
    cur_col = 0;
    if (cur_row >= kRows - 1) cur_row = kRows - 1;
    line_feed(at_cursor_attr());
  }
}

uint8_t EmulatedPc::video_mode() const { return s_->mode; }

void EmulatedPc::set_cursor_shape(uint8_t start, uint8_t stop) {
  s_->cur_start = start;
  s_->cur_stop = stop;
}

void EmulatedPc::set_cursor_pos(uint8_t row, uint8_t col) {
  s_->cur_row = row;
  s_->cur_col = col;
}

CursorInfo EmulatedPc::read_cursor() const {
  return CursorInfo{s_->cur_row, s_->cur_col, s_->cur_start, s_->cur_stop};
}

void EmulatedPc::scroll(bool down, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                        uint8_t bottom, uint8_t right) {
  s_->scroll(down, lines, attr, top, left, bottom, right);
}

// Function 09h: count cells from the cursor on, the cursor stays; the page ends the run.
void EmulatedPc::write_char_attr(uint8_t ch, uint8_t attr, uint16_t count) {
  State& s = *s_;
  int start = s.cur_row * kCols + s.cur_col;
  int end = std::min(start + int{count}, kRows * kCols);
  for (int i = start; i < end; ++i) {
    s.cell(i / kCols, i % kCols, 0) = ch;
    s.cell(i / kCols, i % kCols, 1) = attr;
  }
}

void EmulatedPc::con_gotoxy(int col, int row) {
  if (col < 1 || col > kCols || row < 1 || row > kRows) return;  // outside the console: ignored
  s_->cur_col = static_cast<uint8_t>(col - 1);
  s_->cur_row = static_cast<uint8_t>(row - 1);
}

int EmulatedPc::con_wherex() const { return s_->cur_col + 1; }
int EmulatedPc::con_wherey() const { return s_->cur_row + 1; }

void EmulatedPc::con_clrscr() {
  s_->scroll(false, 0, s_->con_attr, 0, 0, kRows - 1, kCols - 1);
  s_->cur_row = 0;
  s_->cur_col = 0;
}

void EmulatedPc::con_clreol() {
  State& s = *s_;
  if (s.cur_row >= kRows) return;
  for (int col = s.cur_col; col < kCols; ++col) {
    s.cell(s.cur_row, col, 0) = ' ';
    s.cell(s.cur_row, col, 1) = s.con_attr;
  }
}

void EmulatedPc::con_textattr(uint8_t attr) { s_->con_attr = attr; }

// Console text as the BIOS writes it: "\n" moves down one line in the same column, "\r" goes
// to column 1, the bottom line scrolls up in the console attribute.
void EmulatedPc::con_write(std::string_view text) {
  State& s = *s_;
  for (char ch : text) {
    if (s.cur_row >= kRows) s.cur_row = kRows - 1;
    switch (ch) {
      case '\a':
        continue;
      case '\b':
        if (s.cur_col > 0) --s.cur_col;
        continue;
      case '\r':
        s.cur_col = 0;
        continue;
      case '\n':
        s.line_feed(s.con_attr);
        continue;
      default:
        break;
    }
    if (s.cur_col >= kCols) s.cur_col = kCols - 1;
    s.cell(s.cur_row, s.cur_col, 0) = static_cast<uint8_t>(ch);
    s.cell(s.cur_row, s.cur_col, 1) = s.con_attr;
    if (++s.cur_col >= kCols) {
      s.cur_col = 0;
      s.line_feed(s.con_attr);
    }
  }
}

void EmulatedPc::std_write(std::string_view text) {
  for (char ch : text) {
    if (ch == '\n') s_->teletype('\r');
    s_->teletype(ch);
  }
}

void EmulatedPc::err_write(std::string_view text) { std_write(text); }

}  // namespace gm::machine
