#include "machine/machine.h"
#include "screens/menus.h"
#include "screens/screens.h"
#include "screens/windows.h"
#include "services/services.h"
#include "state/state.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::screens {

namespace {
constexpr window_rec main_colour = framed(blue_menu, 15, 3, 62, 13);
constexpr window_rec xt_main_colour = framed(blue_menu, 15, 4, 62, 12);

constexpr const char* best_text = "Find the BEST 'Standard' or 'Custom' Type";
constexpr const char* types_text = "Output the BIOS Drive Type Table";
constexpr const char* drives_text = "Output Quorvex Drive Parameters";
constexpr const char* model_text = "Display Quorvex Model # Information";

constexpr const char* at_title = " F1-help ESC-exit  UP  DN  <ret> to Select ";
constexpr const char* xt_title = "F1-help ESC-exit  UP  DN  <ret> to Select";
}  // namespace

GM_SCREEN_STATE(window_rec)
gm_main_mnuwnd = main_colour,
    mono_gm_main_mnuwnd = mono_twin(main_colour);
GM_SCREEN_STATE(window_rec) gm_xt_main_mnuwnd = xt_main_colour;
GM_SCREEN_STATE(window_rec) mono_gm_xt_main_mnuwnd = mono_twin(xt_main_colour);

constexpr selections<4> sel = {
    choice(best_text, 4, 1, '1', browse_models, show_best_help),
    choice(types_text, 4, 3, '2', output_types, show_type_help),
    choice(drives_text, 4, 5, '3', output_drives, show_drive_help),
    choice(model_text, 4, 7, '4', display_model_info, show_model_help),
};
constexpr selections<4> mono_sel = mono_twins(sel);
constexpr selections<3> xtsel = {
    choice(best_text, 4, 1, '1', browse_models, show_best_help),
    choice(drives_text, 4, 3, '3', output_drives, show_drive_help),
    choice(model_text, 4, 5, '4', display_model_info, show_model_help),
};
constexpr selections<3> mono_xtsel = mono_twins(xtsel);

GM_SCREEN_STATE(menu_rec)
gm_main = bar_menu(gm_main_mnuwnd, at_title, bright_text.colour, winlib::keys::f1, sel);
GM_SCREEN_STATE(menu_rec)
gm_xt_main = bar_menu(gm_xt_main_mnuwnd, xt_title, bright_text.colour, winlib::keys::f1, xtsel);
GM_SCREEN_STATE(menu_rec)
mono_gm_main =
    bar_menu(mono_gm_main_mnuwnd, at_title, bright_text.mono, winlib::keys::f1, mono_sel);
GM_SCREEN_STATE(menu_rec)
mono_gm_xt_main =
    bar_menu(mono_gm_xt_main_mnuwnd, xt_title, bright_text.mono, winlib::keys::f1, mono_xtsel);

// A main menu whose window cannot be opened ends the program, as leaving it does.
void showmenu() {
  display_quorvexs();
  menu_rec* m = system::at == 1 ? pick(gm_main, mono_gm_main) : pick(gm_xt_main, mono_gm_xt_main);
  static_cast<void>(winlib::menu(m));
}

int browse_models(int /*index*/) {
  machine::pc().con_clrscr();
  shell::clear_vars();
  getmodel();
  return 0;
}

}  // namespace gm::screens
