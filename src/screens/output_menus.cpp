#include <cstring>

#include "machine/machine.h"
#include "screens/menus.h"
#include "screens/output.h"
#include "screens/screens.h"
#include "screens/state.h"
#include "screens/windows.h"
#include "services/keys.h"
#include "services/services.h"
#include "system/system.h"
#include "winlib/field.h"
#include "winlib/window.h"

namespace gm::screens {

using machine::pc;

namespace {

constexpr const char* not_at_text = "\n\nThis is an AT computer function ONLY!!\n\n";
constexpr int name_length = 20;
}  // namespace

constexpr selections<3> typesel = {
    choice("Screen", 8, 0, '1', display_types),
    choice("Printer", 8, 1, '2', print_types),
    choice("File", 8, 2, '3', file_types),
};
constexpr selections<3> mono_typesel = mono_twins(typesel);
constexpr selections<3> drivesel = {
    choice("Screen", 8, 0, '1', display_drives),
    choice("Printer", 8, 1, '2', print_drives),
    choice("File", 8, 2, '3', file_drives),
};
constexpr selections<3> mono_drivesel = mono_twins(drivesel);

// The sub-menus' title is black on grey in colour; they have no help.

// A sub-menu whose window cannot be opened is left at once, as by Esc.
int output_types(int /*index*/) {
  static_cast<void>(winlib::menu(pick(screen_state.outputtypes, screen_state.mono_outputtypes)));
  display_quorvexs();
  return 0;
}

int output_drives(int /*index*/) {
  static_cast<void>(winlib::menu(pick(screen_state.outputdrives, screen_state.mono_outputdrives)));
  display_quorvexs();
  return 0;
}

namespace {
// The BIOS table exists only on AT-class machines; elsewhere say so and wait.
bool at_guard() {
  if (system::state.at == 1) return true;
  pc().std_write(not_at_text);
  shell::get_c();
  return false;
}

// A screen listing, or a printer listing (the program line above it) when to_printer is 1.
void list_on_screen(void (*listing)(), uint8_t to_printer, bool needs_at) {
  pc().con_clrscr();
  shell::clear_vars();
  if (needs_at && !at_guard()) return;
  out_clear();
  state.printer = to_printer;
  if (to_printer == 1) showsubtitle();
  listing();
  state.printer = 0;
  out_report();
  pc().con_clrscr();
}

// A file listing: asks for the name, writes the listing, closes the file.
void list_to_file(void (*listing)()) {
  shell::state.file = 1;
  out_clear();
  if (get_file_name() == 1) {
    listing();
    out_close();
    out_report();
  }
  shell::state.file = 0;
  display_quorvexs();
}
}  // namespace

int display_types(int /*index*/) {
  list_on_screen(printtypes, 0, true);
  return 0;
}

int print_types(int /*index*/) {
  list_on_screen(printtypes, 1, true);
  return 0;
}

int file_types(int /*index*/) {
  list_to_file(printtypes);
  return 0;
}

int display_drives(int /*index*/) {
  list_on_screen(printdrives, 0, false);
  return 0;
}

int print_drives(int /*index*/) {
  list_on_screen(printdrives, 1, false);
  return 0;
}

int file_drives(int /*index*/) {
  list_to_file(printdrives);
  return 0;
}

int get_file_name() {
  window_rec* w = pick(screen_state.getfilename, screen_state.mono_getfilename);
  if (winlib::open_window(w) == -1) return 0;  // no prompt: no file, as for an empty name
  for (;;) {
    winlib::cursor_window(0, 0);
    std::memset(screen_state.fname, ' ', 21);
    screen_state.fname[21] = '\0';
    winlib::wprint_string("Enter File Name : ");
    shell::cursor_on();
    // Whatever key ends the input, Esc as well, the name typed so far is taken.
    static_cast<void>(winlib::get_field(screen_state.fname, name_length, pick(bright_text), 0, 0));
    shell::cursor_off();
    if (!pc().file_exists(screen_state.filename)) break;
    winlib::cursor_window(0, 0);
    winlib::wprint_string(" File exists! Overwrite Y or N?");
    const uint8_t answer = shell::read_plain_key();  // an extended key's scan code goes too
    if (answer == 'Y' || answer == 'y') break;
    winlib::cursor_window(0, 0);
    winlib::wprint_string("                               ");
  }
  winlib::close_window(w);
  if (screen_state.fname[0] == ' ') return 0;
  state.out = pc().file_create(screen_state.filename);
  if (state.out < 0) {
    // Reported like a failed write, and held until a key so it is read before the redraw.
    report_failure(trimmed_fname());
    shell::get_c();
    return 0;
  }
  return 1;
}

}  // namespace gm::screens
