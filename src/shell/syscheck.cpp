/*
 * Shows the system-check window and decides whether the rest of the program treats the machine as
 * AT class. system_check lets checkat classify the machine, then repeats a pass that draws either
 * the AT report or the non-AT notice, as state.at says. Pressing o forces state.at to 1 and draws
 * again; c ends the loop. Passes share the same rows, so their texts are padded to cover what
 * stood there.
 */
#include "shell/syscheck.h"

#include <cstdio>

#include "biostable/biostable.h"
#include "services/keys.h"
#include "services/look.h"
#include "services/services.h"
#include "shell/run.h"
#include "system/state.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::shell {

namespace {
struct Note {
  int frequency_hz;
  int16_t units;
};

constexpr Note found_tune[] = {{2100, 0},  {2100, 5},  {2000, 15}, {2100, 10},
                               {2000, 15}, {2100, 10}, {2000, 15}};
constexpr Note not_found_tune[] = {{80, 0}, {80, 40}, {40, 60}};

// Blocks until the tune has ended, with the speaker off after each note. N comes from the array,
// so the tunes of seven and three notes share this loop.
template <std::size_t N>
void play(const Note (&tune)[N]) {
  for (const Note& n : tune) {
    sound(n.frequency_hz);
    dly(n.units);
    nosound();
  }
}

// The search result sits at the end of its row; both texts are written over the width of the
// longer one, so a later pass leaves nothing of an earlier result.
constexpr int result_width = 11;

void locate_table() {
  biostable::seektypes();
  biostable::counttypes();
}

void at_pass() {
  winlib::cursor_window(0, 4);
  // The heading's six lines fill rows 4 to 9 and would blank the drive lines, so drives_installed
  // writes into rows 8 and 9 afterwards.
  system::print_type_heading();
  system::drives_installed();
  padded("");
  if (state.overide == 1) {
    // Replaces the class text that checkat wrote on this row.
    winlib::cursor_window(18, 2);
    padded("Manual Overide", 24, false);
  }
  winlib::cursor_window(0, 10);
  padded("");
  padded("  Searching for 'Custom' or 'User' Defined Drive Type:");
  padded("");
  padded("  Please wait...");
  winlib::cursor_window(0, 12);
  padded("", check_width, false);
  // Cleared so that the test below tells of this pass's search, not an earlier one's.
  biostable::state.foundcustom = 0;
  biostable::findcustom();
  // The search text above ends at column 53 of row 11, so the result follows it on the same row.
  winlib::cursor_window(55, 11);
  if (biostable::state.foundcustom == 1) {
    padded(" Detected!", result_width, false);
    play(found_tune);
  } else {
    padded(" NOT FOUND!", result_width, false);
    play(not_found_tune);
  }
  // The prompt takes the place of "Please wait..." on row 13, and only once the tune is over.
  winlib::cursor_window(0, 13);
  padded("  press c to continue...", check_width, false);
}

void non_at_notice() {
  winlib::cursor_window(0, 4);
  padded("    All AT BIOS functions will be disabled, Quorvex drive info.");
  padded("    functions are available.");
  padded("    Your computer has been detected to be a NON AT computer.");
  padded("    If you are sure that your computer is an AT class computer");
  padded("    you may manually override this test by pressing 'o'.  This");
  padded("    override will allow this program to perform certain functions");
  padded("    that are specific to an AT.  Program lockup or other erratic", check_width + 1);
  winlib::wprint_string("    operation should be expected if this override is in error.\n\n");
  winlib::cursor_window(0, 13);
  padded("  press c or o to continue...", 62, false);
}
}  // namespace

// A text longer than width is written whole, not cut to it; line holds at most 127 characters,
// newline included.
void padded(const char* text, int width, bool newline) {
  char line[128];
  std::snprintf(line, sizeof line, "%-*s%s", width, text, newline ? "\n" : "");
  winlib::wprint_string(line);
}

void system_check() {
  winlib::window_rec* w = pick(system::state.chksys, system::state.mono_chksys);
  // Without its window the check is skipped: the machine is taken for a non-AT one, with
  // the BIOS table not located, so nothing can be installed.
  if (winlib::open_window(w) == -1) return;
  winlib::cursor_window(0, 0);
  winlib::wprint_string("                    Checking Out Your System\n\n");
  winlib::wprint_string("  Computer type -");
  system::checkat();
  // Keeps the table search to one run, whether the probe or the first o calls for it.
  bool located = false;
  if (system::state.at == 1) {
    locate_table();
    located = true;
  }
  dly(10);
  state.c = ' ';
  do {
    if (system::state.at == 1) {
      at_pass();
    } else {
      non_at_notice();
    }
    state.c = ' ';
    do {
      state.c = static_cast<char>(read_plain_key());
    } while (state.c != 'c' && state.c != 'C' && state.c != 'o' && state.c != 'O');
    // On a non-AT machine the next pass is then at_pass, which needs the table located first. On
    // an AT, o only adds the override text and repeats the search.
    if (state.c == 'o' || state.c == 'O') {
      system::state.at = 1;
      state.overide = 1;
      if (!located) {
        locate_table();
        located = true;
      }
    }
  } while (state.c != 'c' && state.c != 'C');
  winlib::close_window(w);
}

}  // namespace gm::shell
