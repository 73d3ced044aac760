// The window library's globals, one set per thread that runs the program (see
// shell::reset_program_state, which puts them back as they are here).
#pragma once

#include <cstdint>

namespace gm::winlib {

struct window_rec;

struct State {
  // Video state, set once by vid_type.
  int16_t _vid_buf = static_cast<int16_t>(0xB000);  // segment of the text screen: B000h or B800h
  int16_t _vid_type = 0;  // 0 monochrome display, 1 colour adapter in a text mode
  int16_t _color = 0;     // 1 only in mode 3
  int16_t _retrace = 0;   // 1: every screen access waits for a horizontal retrace
  // The window stack, bottom and top.
  window_rec* first_wndw = nullptr;
  window_rec* last_wndw = nullptr;
  char temp_str[256] = {};
  int insert_flag = 0;              // 0 overwrite, 1 insert; shared by all fields
  int alloc_failure_countdown = 0;  // see fail_allocation
  bool operator==(const State&) const = default;
};
extern thread_local constinit State state;

}  // namespace gm::winlib
