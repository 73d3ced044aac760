// The globals of gm::shell, the services' and the run sequence's alike (one namespace, one
// set), one set per thread that runs the program.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace gm::shell {

struct State {
  uint8_t mono = 0;                               // 1: use the monochrome twins of all records
  machine::FarPtr screenbase = {0xB800, 0x0000};  // text screen the full-screen images go to
  uint8_t cursor_start = 0, cursor_stop = 0;
  char c = 0;        // last key byte read by the waits and dialogs
  int16_t quit = 0;  // 1 when the last get_c / waitc ended on Esc
  // 1 after the user forced AT mode on the system-check screen.
  int16_t overide = 0;
  // 1 while a listing goes to a file (the output screens set it). Both are kept here, below the
  // screens, because clear_vars, which screens below that one call, resets them.
  int16_t file = 0;
  int16_t old_pos = 0;  // cursor position at start, row high byte, column low byte
  bool operator==(const State&) const = default;
};
extern thread_local constinit State state;

}  // namespace gm::shell
