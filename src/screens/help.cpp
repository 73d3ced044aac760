/*
 * Puts up the help texts that the main menu's selections carry. Each show function hands a window,
 * a title and a text writer to one shared routine, which opens the window, draws both titles, lets
 * the writer fill it, waits for a key and closes it again. Control does not return to the menu
 * until the window is closed, so three of the four helps can share one window record. The window
 * records in screen_state must be set up before a help is shown.
 */
#include "screens/menus.h"
#include "screens/state.h"
#include "screens/windows.h"
#include "services/services.h"
#include "winlib/window.h"

namespace gm::screens {

namespace {

constexpr int help_title_att = 0x1B;
constexpr int title_top = 2;
constexpr int title_bottom = 5;

// Writes the lines of a help text from the top left of the open help window.
template <std::size_t N>
void write_lines(const char* const (&lines)[N]) {
  winlib::cursor_window(0, 0);
  // The strings carry their own line breaks. N comes from the array's type, so a line can be added
  // to a text without changing a count.
  for (const char* line : lines) winlib::wprint_string(line);
}

// Opens w with its two titles, writes its text, waits for c or Esc and closes it again.
void show_help(window_rec* w, const char* title, void (*writer)()) {
  if (winlib::open_window(w) == -1) return;  // no room to save the screen: no help
  winlib::title_window(w, title, help_title_att, title_top);
  winlib::title_window(w, "  press c to continue  ", help_title_att, title_bottom);
  // Must run between opening and closing: the writer names no window, so its text goes to the one
  // just opened.
  writer();
  shell::waitc();
  winlib::close_window(w);
}
}  // namespace

// The longest text: 20 strings take 23 rows, because the first starts with a line break and two
// others end in a double one (1 + 20 + 2). A line added here needs another row in best_help.
void write_best_help() {
  static const char* const lines[] = {
      "\n  This selection will display, on the right hand side of the screen, a\n",
      "  column of Quorvex disc drive model numbers. Using the up/down arrow\n",
      "  keys, highlight the model of your choice and the two other boxes will\n",
      "  display specific information about that drive. This information\n",
      "  includes the Quorvex model #, old Brenmoor model # (if applicable),\n",
      "  the interface, form factor (size), true physical drive geometry, a\n",
      "  'custom' translation geometry (only for AT interface drives), and the\n",
      "  BEST 'standard' drive type number from your system's BIOS. You should\n",
      "  ALWAYS double check the number from inside the CMOS setup, as some odd\n",
      "  BIOS's have caused the numbering to be off by 1.\n\n",
      "  When you have highlighted the model of your choice, you can press the\n",
      "  Enter key to pop-up additional information that pertains to your drive\n",
      "  and the setting drive types for that particular interface.\n\n",
      "  As the program was started, GEOMATCH made an attempt to determine\n",
      "  whether or not a 'custom' or 'user definable' drive exists in your\n",
      "  system BIOS.  If it was found, a \"tweedle\" tone was given.  It is VERY\n",
      "  important to note that this search for a 'user definable' drive type\n",
      "  is not foolproof; rarely, at times, a 'user definable' might get\n",
      "  missed or indicated as found when it really isn't.\n",
      "  Additional functions available in this selection, see Geomatch.doc.",
  };
  write_lines(lines);
}

void write_type_help() {
  static const char* const lines[] = {
      "\n  This selection will \"output\" to your choice of three devices: screen,\n",
      "  printer, or drive (save as a file).  The result is a listing of your\n",
      "  system's BIOS Drive Type Table. This is a simple read function.",
  };
  write_lines(lines);
}

// Takes rows 0 to 4, one row more than the type and model texts, so of the three that share a
// window this one sets the height it needs.
void write_drive_help() {
  static const char* const lines[] = {
      "\n  This selection will \"output\" to your choice of three devices: screen,\n",
      "  printer, or drive (save as a file). The result is a listing of all\n",
      "  Quorvex disc drives and specifications that are supported by this\n",
      "  version of GEOMATCH.",
  };
  write_lines(lines);
}

void write_model_help() {
  static const char* const lines[] = {
      "\n  This selection will display an \"anatomy\" chart of Quorvex model\n",
      "  numbers. This chart will describe the various components that make up\n",
      "  a Quorvex model number.",
  };
  write_lines(lines);
}

// Takes best_help instead of the shared record, as its text has 23 rows against at most 5 for the
// others.
void show_best_help() {
  show_help(screen_state.best_help, "  Find the BEST 'Standard' or 'Custom' Type  ",
            write_best_help);
}

// Only the four-item selections carry this help; the three-item ones have no entry for the type
// table.
void show_type_help() {
  show_help(screen_state.help, "  Output the BIOS Drive Type Table  ", write_type_help);
}

void show_drive_help() {
  show_help(screen_state.help, "  Output Quorvex Drive Parameters  ", write_drive_help);
}

void show_model_help() {
  show_help(screen_state.help, "  Display Quorvex Model # Information  ", write_model_help);
}

}  // namespace gm::screens
