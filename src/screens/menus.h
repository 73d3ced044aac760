// The program's menus: the main menu (AT and other machines, colour and monochrome), its help
// screens, and the two output sub-menus with the file-name window.
#pragma once

#include "winlib/menu.h"
#include "winlib/window.h"

namespace gm::screens {

using winlib::menu_rec;
using winlib::selection_rec;
using winlib::window_rec;

// Main menu.
extern window_rec gm_main_mnuwnd, gm_xt_main_mnuwnd, mono_gm_main_mnuwnd, mono_gm_xt_main_mnuwnd;
extern const selection_rec sel[4], mono_sel[4], xtsel[3], mono_xtsel[3];
extern menu_rec gm_main, gm_xt_main, mono_gm_main, mono_gm_xt_main;

// Help screens (one record serves both display kinds).
extern window_rec best_help_structure, help_structure;
extern window_rec* best_help;
extern window_rec* help;
void show_best_help();
void show_type_help();
void show_drive_help();
void show_model_help();
void write_best_help();
void write_type_help();
void write_drive_help();
void write_model_help();

// Output sub-menus and their actions.
extern window_rec outputtypes_mnuwnd, outputdrives_mnuwnd, mono_outputtypes_mnuwnd,
    mono_outputdrives_mnuwnd;
extern const selection_rec typesel[3], mono_typesel[3], drivesel[3], mono_drivesel[3];
extern menu_rec outputtypes, outputdrives, mono_outputtypes, mono_outputdrives;
int display_types(int index);
int print_types(int index);
int file_types(int index);
int display_drives(int index);
int print_drives(int index);
int file_drives(int index);

// File-name window.
extern window_rec get_file_name_structure, mono_get_file_name_structure;
extern window_rec* getfilename;
extern window_rec* mono_getfilename;
extern char* filename;

}  // namespace gm::screens
