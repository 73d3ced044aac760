// Shell services every screen uses: the display choice, the delay, the key waits, the cursor
// pair and the per-model flag reset.
#pragma once

#include <cstdint>

#include "machine/machine.h"
#include "state/state.h"

namespace gm::shell {

GM_STATE_EXTERN uint8_t mono;                // 1: use the monochrome twins of all records
GM_STATE_EXTERN machine::FarPtr screenbase;  // text screen buffer the full-screen images go to
GM_STATE_EXTERN uint8_t cursor_start, cursor_stop;
GM_STATE_EXTERN char c;        // last key byte read by the waits and dialogs
GM_STATE_EXTERN int16_t quit;  // 1 when the last get_c / waitc ended on Esc
// 1 after the user forced AT mode on the system-check screen. It is kept with the services
// because clear_vars, which screens below that one call, resets it.
GM_STATE_EXTERN int16_t overide;

void display_choice();
void dly(int16_t units);
void get_c();
void waitc();
void cursor_off();
void cursor_on();
void clear_vars();

// Speaker on at frequency_hz through timer channel 2 and port 61h; off clears both gate bits.
void sound(int frequency_hz);
void nosound();

}  // namespace gm::shell
