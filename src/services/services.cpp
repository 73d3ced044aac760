#include "services/services.h"

#include "catalogue/state.h"
#include "machine/keys.h"
#include "services/keys.h"
#include "services/state.h"

namespace gm::shell {

thread_local constinit State state;

using machine::pc;

void display_choice() {
  const uint8_t mode = pc().video_mode();
  if (mode == 3) {
    state.screenbase = {0xB800, 0x0000};
  } else if (mode == 2) {
    state.screenbase = {0xB800, 0x0000};
    state.mono = 1;
  } else {
    state.screenbase = {0xB000, 0x0000};
    state.mono = 1;
  }
}

// Keeps every step of the delay loop: the compiler may neither drop the loop nor work out its
// end, and the counter stays in a register (a volatile one would cost a store and a load a step).
static inline void step_kept(uint16_t& k) {
#if defined(__GNUC__) && !defined(__EMSCRIPTEN__)
  asm volatile("" : "+r"(k));
#else
  static_cast<void>(*static_cast<volatile uint16_t*>(&k));
#endif
}

void dly(int16_t units) {
  // The loop counter is wider than the count so that a count of 32767 still ends.
  for (int i = 1; i <= units; ++i) {
    uint16_t k = 62000;
    while (k != 0) {  // 3536 empty steps until it wraps
      k = static_cast<uint16_t>(k + 1);
      step_kept(k);
    }
  }
  if (units > 0) pc().delay_units(units);
}

uint8_t read_plain_key() {
  const uint8_t b = pc().read_key_byte();
  if (b == 0) {
    pc().read_key_byte();  // the scan code of an extended key: never an answer
  }
  return b;
}

// Waits for c, C or Esc; leaves the key in c and sets quit on Esc.
static void wait_for_c() {
  constexpr char esc = static_cast<char>(machine::key("Esc").ascii);
  do {
    state.c = static_cast<char>(read_plain_key());
  } while (state.c != 'c' && state.c != 'C' && state.c != esc);
  if (state.c == esc) state.quit = 1;
}

// A key typed before the wait started is not taken as its answer.
static void drop_typed_ahead() {
  if (pc().key_waiting()) read_plain_key();
}

void get_c() {
  state.quit = 0;
  drop_typed_ahead();
  state.c = ' ';
  pc().std_write(" press c to continue...              ");
  pc().con_gotoxy(pc().con_wherex() - 20, pc().con_wherey());
  wait_for_c();
}

void waitc() {
  state.quit = 0;
  drop_typed_ahead();
  state.c = ' ';
  wait_for_c();
}

void cursor_off() {
  const machine::CursorInfo info = pc().read_cursor();
  state.cursor_start = info.start;
  state.cursor_stop = info.stop;
  pc().set_cursor_shape(0x20, 0);
}

void cursor_on() { pc().set_cursor_shape(state.cursor_start, state.cursor_stop); }

void clear_vars() {
  catalogue::State& d = catalogue::state;  // the decode flags
  d.scsi_2 = 0;
  state.file = 0;
  d.ide = d.esdi = d.rll = d.scsi = d.embxt = d.mfm = d.mac = d.wpcreq = d.novell_cert =
      d.netware_rdy = d.sync = 0;
  d.s2_12 = d.s3_12 = d.s5_14 = d.s1_height = d.half_height = d.full_height = d.quorvex2 = d.zbr =
      0;
  state.overide = 0;
}

void sound(int frequency_hz) {
  if (frequency_hz <= 0) {
    nosound();
    return;
  }
  const auto divisor = static_cast<uint16_t>(1193181 / frequency_hz);
  pc().outportb(0x43, 0xB6);
  pc().outportb(0x42, static_cast<uint8_t>(divisor & 0xFF));
  pc().outportb(0x42, static_cast<uint8_t>(divisor >> 8));
  pc().outportb(0x61, static_cast<uint8_t>(pc().inportb(0x61) | 3));
}

void nosound() { pc().outportb(0x61, static_cast<uint8_t>(pc().inportb(0x61) & ~3)); }

}  // namespace gm::shell
