#include "machine/machine.h"
#include "screens/menus.h"
#include "screens/screens.h"
#include "screens/windows.h"
#include "shell/services.h"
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

GM_STATE(window_rec) gm_main_mnuwnd = main_colour, mono_gm_main_mnuwnd = mono_twin(main_colour);
GM_STATE(window_rec)
gm_xt_main_mnuwnd = xt_main_colour,
    mono_gm_xt_main_mnuwnd = mono_twin(xt_main_colour);

// clang-format off
const selection_rec sel[4] = {
    {best_text,   4, 1, 0x1F, 0x17, '1', '1', browse_models,      "", show_best_help,  0},
    {types_text,  4, 3, 0x1F, 0x17, '2', '2', output_types,       "", show_type_help,  0},
    {drives_text, 4, 5, 0x1F, 0x17, '3', '3', output_drives,      "", show_drive_help, 0},
    {model_text,  4, 7, 0x1F, 0x17, '4', '4', display_model_info, "", show_model_help, 0},
};
const selection_rec mono_sel[4] = {
    {best_text,   4, 1, 0x0F, 0x07, '1', '1', browse_models,      "", show_best_help,  0},
    {types_text,  4, 3, 0x0F, 0x07, '2', '2', output_types,       "", show_type_help,  0},
    {drives_text, 4, 5, 0x0F, 0x07, '3', '3', output_drives,      "", show_drive_help, 0},
    {model_text,  4, 7, 0x0F, 0x07, '4', '4', display_model_info, "", show_model_help, 0},
};
const selection_rec xtsel[3] = {
    {best_text,   4, 1, 0x1F, 0x17, '1', '1', browse_models,      "", show_best_help,  0},
    {drives_text, 4, 3, 0x1F, 0x17, '3', '3', output_drives,      "", show_drive_help, 0},
    {model_text,  4, 5, 0x1F, 0x17, '4', '4', display_model_info, "", show_model_help, 0},
};
const selection_rec mono_xtsel[3] = {
    {best_text,   4, 1, 0x0F, 0x07, '1', '1', browse_models,      "", show_best_help,  0},
    {drives_text, 4, 3, 0x0F, 0x07, '3', '3', output_drives,      "", show_drive_help, 0},
    {model_text,  4, 5, 0x0F, 0x07, '4', '4', display_model_info, "", show_model_help, 0},
};

GM_STATE(menu_rec) gm_main =
    {&gm_main_mnuwnd, 0x07, 0x70, 5, 0x1F, at_title, 1, 0x1B, 0x3B00, nullptr, nullptr, sel, 4};
GM_STATE(menu_rec) gm_xt_main =
    {&gm_xt_main_mnuwnd, 0x07, 0x70, 5, 0x1F, xt_title, 1, 0x1B, 0x3B00, nullptr, nullptr, xtsel, 3};
GM_STATE(menu_rec) mono_gm_main =
    {&mono_gm_main_mnuwnd, 0x07, 0x70, 5, 0x0F, at_title, 1, 0x1B, 0x3B00, nullptr, nullptr,
     mono_sel, 4};
GM_STATE(menu_rec) mono_gm_xt_main =
    {&mono_gm_xt_main_mnuwnd, 0x07, 0x70, 5, 0x0F, xt_title, 1, 0x1B, 0x3B00, nullptr, nullptr,
     mono_xtsel, 3};
// clang-format on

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
