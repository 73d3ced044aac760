/*
 * Takes the program from the title screens through the system check and the menu to the goodbye
 * screen. The cursor position found at the start waits in shared state until the menu ends. An
 * installed drive type sets must_boot, which turns the return to DOS into a cold boot.
 */
#include "shell/run.h"

#include "machine/machine.h"
#include "screens/screens.h"
#include "services/services.h"
#include "shell/syscheck.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::shell {

using machine::pc;

namespace {
constexpr uint8_t reboot_att = 0x8C;  // blinking light red on black

// Writes text with aprintf at a console position (counted from 1).
void notice_at(int col, int row, const char* text) {
  // winlib::cursor counts from 0: column 30, row 12 goes in as 29, 11.
  winlib::cursor(col - 1, row - 1);
  winlib::aprintf(reboot_att, "%s", text);
}

void restart_notice() {
  notice_at(30, 12, "   System will now   ");
  notice_at(30, 13, "       Reboot!      ");
  pc().con_gotoxy(30, 11);
  pc().std_write("       QUORVEX!     ");
  dly(100);
  system::cold_boot();
}
}  // namespace

void main() {
  cursor_off();
  display_choice();
  winlib::vid_type();
  pc().con_textattr(0x0F);
  const machine::CursorInfo start = pc().read_cursor();
  // Row 5, column 3 packs to 0x0503.
  state.old_pos = static_cast<int16_t>((start.row << 8) | start.col);
  pc().con_clrscr();
  screens::showtitle();
  screens::showcredits();
  screens::showsubtitle();

  system_check();

  clear_vars();
  pc().con_clrscr();
  screens::showmenu();

  const auto pos = static_cast<uint16_t>(state.old_pos);
  pc().set_cursor_pos(static_cast<uint8_t>(pos >> 8), static_cast<uint8_t>(pos & 0xFF));
  cursor_on();
  pc().con_clrscr();
  winlib::cursor(2, 23);
  screens::display_adios();
  // Comes last, because cold_boot does not return.
  if (system::state.must_boot == 1) restart_notice();
}

}  // namespace gm::shell
