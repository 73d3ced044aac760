// Display detection and direct access to the text screen, the BIOS cursor and scroll
// services, and key input.
#include "machine/machine.h"
#include "machine/text_screen.h"
#include "winlib/state.h"
#include "winlib/window.h"

namespace gm::winlib {

// One state per thread, initialised without run-time code: windows opened on one thread are not on
// another's stack.
thread_local constinit State state;

using machine::pc;

namespace {

constexpr uint16_t status_port = 0x3DA;

uint16_t seg() { return static_cast<uint16_t>(state._vid_buf); }
uint16_t cell(int col, int row) { return static_cast<uint16_t>(machine::cell_offset(col, row)); }
// Attribute in the high byte, character in the low one: 0x07 and 'A' (0x41) give 0x0741.
uint16_t cell_word(int attr, int ch) {
  return static_cast<uint16_t>(((attr & 0xFF) << 8) | (ch & 0xFF));
}

// Waits for the start of a horizontal retrace and leaves interrupts disabled; the caller does
// its one access and then calls end_retrace.
void begin_retrace() {
  auto& m = pc();
  // A retrace already under way may have too little time left, so it is waited out first;
  // interrupts then go off so that none falls between the start of the next one and the access.
  while ((m.inportb(status_port) & 1) != 0) {
  }
  m.disable();
  while ((m.inportb(status_port) & 1) == 0) {
  }
}

void end_retrace() { pc().enable(); }

void put_cell(uint16_t off, uint16_t word) {
  if (state._retrace == 1) {
    begin_retrace();
    pc().pokew(seg(), off, word);
    end_retrace();
  } else {
    pc().pokew(seg(), off, word);
  }
}

uint16_t get_cell(uint16_t off) {
  if (state._retrace != 1) return pc().peekw(seg(), off);
  begin_retrace();
  uint16_t word = pc().peekw(seg(), off);
  end_retrace();
  return word;
}

}  // namespace

int vid_type() {
  // Mode 7 keeps the values the state already has; mode 3 sets the colour flag on top of what mode
  // 2 sets; other modes change nothing and give 255.
  switch (pc().video_mode()) {
    case 7:
      return 0;
    case 3:
      state._color = 1;
      [[fallthrough]];
    case 2:
      state._vid_buf = static_cast<int16_t>(0xB800);
      state._vid_type = 1;
      state._retrace = 1;
      return 0;
    default:
      return 255;
  }
}

void write_al(int col, int row, int attr, int ch) { put_cell(cell(col, row), cell_word(attr, ch)); }

void h_line(int col, int row, int attr, int ch, int count) {
  for (int i = 0; i < count; ++i) put_cell(cell(col + i, row), cell_word(attr, ch));
}

void v_line(int col, int row, int attr, int ch, int count) {
  for (int i = 0; i < count; ++i) put_cell(cell(col, row + i), cell_word(attr, ch));
}

// Unlike v_line this writes through the BIOS at the cursor and leaves the cursor on the last cell:
// three cells from row 5 end with it on row 7.
void vert_line(int ch, int attr, int count) {
  int col = 0;
  int row = 0;
  get_cursor(&col, &row);
  for (int i = 0; i < count; ++i) {
    cursor(col, row + i);
    pc().write_char_attr(static_cast<uint8_t>(ch), static_cast<uint8_t>(attr), 1);
  }
}

int change_att(int col, int row, int count, int attr) {
  const int old = get_cell(cell(col, row)) >> 8;
  for (int i = 0; i < count; ++i) {
    // The attribute is the second byte of a cell, hence the + 1; the character stays as it is.
    const auto off = static_cast<uint16_t>(cell(col + i, row) + 1);
    if (state._retrace == 1) {
      begin_retrace();
      pc().pokeb(seg(), off, static_cast<uint8_t>(attr));
      end_retrace();
    } else {
      pc().pokeb(seg(), off, static_cast<uint8_t>(attr));
    }
  }
  return old;
}

// Stores character then attribute for each cell, row by row, so the buffer must hold width times
// height times 2 bytes: 60 for 10 by 3. rest_scn must be given a rectangle of the same shape.
void save_scn(int left, int top, int right, int bottom, uint8_t* buffer) {
  const int width = right - left + 1;
  for (int row = top; row <= bottom; ++row) {
    for (int i = 0; i < width; ++i) {
      const uint16_t word = get_cell(cell(left + i, row));
      *buffer++ = static_cast<uint8_t>(word & 0xFF);
      *buffer++ = static_cast<uint8_t>(word >> 8);
    }
  }
}

void rest_scn(int left, int top, int right, int bottom, const uint8_t* buffer) {
  const int width = right - left + 1;
  for (int row = top; row <= bottom; ++row) {
    for (int i = 0; i < width; ++i) {
      put_cell(cell(left + i, row), static_cast<uint16_t>(buffer[0] | (buffer[1] << 8)));
      buffer += 2;
    }
  }
}

void scroll(int left, int top, int right, int bottom, int lines, int direction, int attr) {
  pc().scroll(direction == 1, static_cast<uint8_t>(lines), static_cast<uint8_t>(attr),
              static_cast<uint8_t>(top), static_cast<uint8_t>(left), static_cast<uint8_t>(bottom),
              static_cast<uint8_t>(right));
}

void cls() {
  // Scrolling by 0 lines is the BIOS request to blank the whole rectangle.
  scroll(0, 0, 79, 24, 0, 0, 0x07);
  cursor(0, 0);
}

void cursor(int col, int row) {
  pc().set_cursor_pos(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

// Row in the high byte and column in the low, as get_curs returns them: 0x050A is row 5, column
// 10.
void curs(int packed) { cursor(packed & 0xFF, (packed >> 8) & 0xFF); }

int get_curs() {
  const machine::CursorInfo info = pc().read_cursor();
  return info.row * 256 + info.col;
}

void get_cursor(int* col, int* row) {
  const machine::CursorInfo info = pc().read_cursor();
  *col = info.col;
  *row = info.row;
}

int key() {
  // A first byte of 0 announces an extended key, whose second byte is returned times 256: 0x48
  // gives 0x4800, which cannot clash with the plain codes 1 to 255.
  const uint8_t first = pc().read_key_byte();
  if (first != 0) return first;
  return pc().read_key_byte() * 256;
}

}  // namespace gm::winlib
