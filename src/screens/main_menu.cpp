/*
 * Runs the main menu and starts the model browser from it. Selection tables tie each text and hot
 * key to an action and a help. showmenu takes the AT or the other menu by the machine class, then
 * its colour or monochrome record.
 */
#include "machine/machine.h"
#include "screens/menus.h"
#include "screens/screens.h"
#include "screens/state.h"
#include "screens/windows.h"
#include "services/services.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::screens {

constinit Screens screen_state;

namespace {

constexpr const char* best_text = "Find the BEST 'Standard' or 'Custom' Type";
constexpr const char* types_text = "Output the BIOS Drive Type Table";
constexpr const char* drives_text = "Output Quorvex Drive Parameters";
constexpr const char* model_text = "Display Quorvex Model # Information";

}  // namespace

// The extern declarations in menus.h must come first: without them constexpr would keep these
// tables private to this file.
constexpr selections<4> sel = {
    choice(best_text, 4, 1, '1', browse_models, show_best_help),
    choice(types_text, 4, 3, '2', output_types, show_type_help),
    choice(drives_text, 4, 5, '3', output_drives, show_drive_help),
    choice(model_text, 4, 7, '4', display_model_info, show_model_help),
};
constexpr selections<4> mono_sel = mono_twins(sel);
// With no type table entry the rows close up to 1, 3 and 5, but the hot keys stay 1, 3 and 4, the
// same as in the four-item menu.
constexpr selections<3> xtsel = {
    choice(best_text, 4, 1, '1', browse_models, show_best_help),
    choice(drives_text, 4, 3, '3', output_drives, show_drive_help),
    choice(model_text, 4, 5, '4', display_model_info, show_model_help),
};
constexpr selections<3> mono_xtsel = mono_twins(xtsel);

// A main menu whose window cannot be opened ends the program, as leaving it does.
void showmenu() {
  display_quorvexs();
  menu_rec* m = system::state.at == 1 ? pick(screen_state.gm_main, screen_state.mono_gm_main)
                                      : pick(screen_state.gm_xt_main, screen_state.mono_gm_xt_main);
  static_cast<void>(winlib::menu(m));
}

int browse_models(int /*index*/) {
  machine::pc().con_clrscr();
  shell::clear_vars();
  getmodel();
  return 0;
}

}  // namespace gm::screens
