// The screens' globals. The browser's, the listings' and the output destinations' are one set
// per thread that runs the program (State). The window and menu records, and the names the
// screens point at, point at one another: they are one set for the program (Screens), shown on
// one thread only.
#pragma once

#include <cstdint>

#include "screens/menus.h"
#include "screens/windows.h"

namespace gm::screens {

struct State {
  // Model browser.
  int16_t model_start = 0, model_y = 0, dtptroffset = 0;
  // Output destinations.
  uint8_t printer = 0;
  int out = -1;           // handle of the listing file, -1 when closed
  bool prn_bad = false;   // a printer write failed since out_clear
  bool file_bad = false;  // a file write or close failed since out_clear
  char trimmed[22] = {};  // the file name without its blanks
  bool operator==(const State&) const = default;
};
extern thread_local constinit State state;

// What the records are made of. The titles are arrays, one object for the whole program, so that
// every fresh Screens{} points at the same characters.
namespace look {
inline constexpr window_rec get_model = framed(blue_dialog, 1, 13, 54, 17);
inline constexpr window_rec params = framed(blue_dialog, 0, 19, 79, 24);
inline constexpr window_rec models = framed(blue_menu, 56, 1, 79, 18);
inline constexpr att_pair scsi_note = {0xC7, 0x4B};
inline constexpr att_pair grey_note = {0x74, 0x70};
inline constexpr window_rec scsi1 = framed(scsi_note, 2, 1, 60, 11);
inline constexpr window_rec scsi2 = framed(scsi_note, 2, 1, 60, 12);
inline constexpr window_rec ideinfo = framed(grey_note, 2, 1, 59, 15);
inline constexpr window_rec mfminfo = framed(grey_note, 2, 1, 59, 14);
inline constexpr window_rec rllinfo = framed(grey_note, 2, 1, 59, 13);
inline constexpr window_rec esdiinfo = framed(grey_note, 2, 1, 59, 13);
inline constexpr window_rec xtbusinfo = framed(grey_note, 2, 1, 59, 6);
inline constexpr window_rec xtatinfo = framed(grey_note, 2, 1, 59, 7);
inline constexpr window_rec main = framed(blue_menu, 15, 3, 62, 13);
inline constexpr window_rec xt_main = framed(blue_menu, 15, 4, 62, 12);
inline constexpr char at_title[] = " F1-help ESC-exit  UP  DN  <ret> to Select ";
inline constexpr char xt_title[] = "F1-help ESC-exit  UP  DN  <ret> to Select";
inline constexpr window_rec output = framed(blue_menu, 24, 13, 48, 18);
inline constexpr window_rec file_name = framed(blue_dialog, 20, 19, 60, 21);
inline constexpr char sub_title[] = " ESC-exit UP DN ";
}  // namespace look

struct Screens;
extern constinit Screens screen_state;

// The records' pointers and menus point into screen_state itself, so that a fresh Screens{} is
// the set as at load and screen_state = Screens{} puts it back.
struct Screens {
  char fname[22] = {};  // the listing file's name as typed
  char* filename = screen_state.fname;

  // Model browser: model box, parameter box, model list.
  window_rec get_model_structure = look::get_model,
             mono_get_model_structure = mono_twin(look::get_model);
  window_rec params_structure = look::params, mono_params_structure = mono_twin(look::params);
  window_rec models_mnuwnd = look::models, mono_models_mnuwnd = mono_twin(look::models);
  window_rec* get_model = &screen_state.get_model_structure;
  window_rec* mono_get_model = &screen_state.mono_get_model_structure;
  window_rec* params = &screen_state.params_structure;
  window_rec* mono_params = &screen_state.mono_params_structure;
  window_rec* models = &screen_state.models_mnuwnd;
  window_rec* mono_models = &screen_state.mono_models_mnuwnd;

  // Interface notes.
  window_rec scsi1_structure = look::scsi1, mono_scsi1_structure = mono_twin(look::scsi1);
  window_rec scsi2_structure = look::scsi2,
             mono_scsi2_structure = mono_twin(look::scsi2, {0x8F, 0x87});
  window_rec ideinfo_structure = look::ideinfo, mono_ideinfo_structure = mono_twin(look::ideinfo);
  window_rec mfminfo_structure = look::mfminfo, mono_mfminfo_structure = mono_twin(look::mfminfo);
  window_rec rllinfo_structure = look::rllinfo, mono_rllinfo_structure = mono_twin(look::rllinfo);
  window_rec esdiinfo_structure = look::esdiinfo,
             mono_esdiinfo_structure = mono_twin(look::esdiinfo);
  window_rec xtbusinfo_structure = look::xtbusinfo,
             mono_xtbusinfo_structure = mono_twin(look::xtbusinfo);
  window_rec xtatinfo_structure = look::xtatinfo,
             mono_xtatinfo_structure = mono_twin(look::xtatinfo);
  window_rec* scsi1 = &screen_state.scsi1_structure;
  window_rec* mono_scsi1 = &screen_state.mono_scsi1_structure;
  window_rec* scsi2 = &screen_state.scsi2_structure;
  window_rec* mono_scsi2 = &screen_state.mono_scsi2_structure;
  window_rec* ideinfo = &screen_state.ideinfo_structure;
  window_rec* mono_ideinfo = &screen_state.mono_ideinfo_structure;
  window_rec* mfminfo = &screen_state.mfminfo_structure;
  window_rec* mono_mfminfo = &screen_state.mono_mfminfo_structure;
  window_rec* rllinfo = &screen_state.rllinfo_structure;
  window_rec* mono_rllinfo = &screen_state.mono_rllinfo_structure;
  window_rec* esdiinfo = &screen_state.esdiinfo_structure;
  window_rec* mono_esdiinfo = &screen_state.mono_esdiinfo_structure;
  window_rec* xtbusinfo = &screen_state.xtbusinfo_structure;
  window_rec* mono_xtbusinfo = &screen_state.mono_xtbusinfo_structure;
  window_rec* xtatinfo = &screen_state.xtatinfo_structure;
  window_rec* mono_xtatinfo = &screen_state.mono_xtatinfo_structure;

  // Main menu.
  window_rec gm_main_mnuwnd = look::main, mono_gm_main_mnuwnd = mono_twin(look::main);
  window_rec gm_xt_main_mnuwnd = look::xt_main, mono_gm_xt_main_mnuwnd = mono_twin(look::xt_main);
  menu_rec gm_main = bar_menu(screen_state.gm_main_mnuwnd, look::at_title, bright_text.colour,
                              winlib::keys::f1, sel);
  menu_rec gm_xt_main = bar_menu(screen_state.gm_xt_main_mnuwnd, look::xt_title, bright_text.colour,
                                 winlib::keys::f1, xtsel);
  menu_rec mono_gm_main = bar_menu(screen_state.mono_gm_main_mnuwnd, look::at_title,
                                   bright_text.mono, winlib::keys::f1, mono_sel);
  menu_rec mono_gm_xt_main = bar_menu(screen_state.mono_gm_xt_main_mnuwnd, look::xt_title,
                                      bright_text.mono, winlib::keys::f1, mono_xtsel);

  // Help screens (one record serves both display kinds).
  window_rec best_help_structure = framed(blue_dialog, 0, 0, 79, 24);
  window_rec help_structure = framed(blue_dialog, 2, 13, 78, 19);
  window_rec* best_help = &screen_state.best_help_structure;
  window_rec* help = &screen_state.help_structure;

  // Output sub-menus (their title black on grey in colour; they have no help) and the
  // file-name window.
  window_rec outputtypes_mnuwnd = look::output, outputdrives_mnuwnd = look::output;
  window_rec mono_outputtypes_mnuwnd = mono_twin(look::output);
  window_rec mono_outputdrives_mnuwnd = mono_twin(look::output);
  menu_rec outputtypes =
      bar_menu(screen_state.outputtypes_mnuwnd, look::sub_title, 0x70, 0, typesel);
  menu_rec outputdrives =
      bar_menu(screen_state.outputdrives_mnuwnd, look::sub_title, 0x70, 0, drivesel);
  menu_rec mono_outputtypes = bar_menu(screen_state.mono_outputtypes_mnuwnd, look::sub_title,
                                       bright_text.mono, 0, mono_typesel);
  menu_rec mono_outputdrives = bar_menu(screen_state.mono_outputdrives_mnuwnd, look::sub_title,
                                        bright_text.mono, 0, mono_drivesel);
  window_rec get_file_name_structure = look::file_name,
             mono_get_file_name_structure = mono_twin(look::file_name);
  window_rec* getfilename = &screen_state.get_file_name_structure;
  window_rec* mono_getfilename = &screen_state.mono_get_file_name_structure;

  bool operator==(const Screens&) const = default;
};

}  // namespace gm::screens
