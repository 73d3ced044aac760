// Shell services every screen uses: the display choice, the delay, the key waits, the cursor
// pair and the per-model flag reset.
#pragma once

#include <cstdint>

#include "machine/machine.h"
#include "services/state.h"

namespace gm::shell {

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
