// The screens: main menu and help, model browser, listings, output destinations, pictures and
// interface notes.
#pragma once

#include <cstdint>

#include "state/state.h"

namespace gm::screens {

// Main menu and help screens.
void showmenu();
int browse_models(int index);

// Model browser.
GM_STATE_EXTERN int16_t model_start, model_y, dtptroffset;
void getmodel();
void show_models();
int scrollem(int key_code);

// Listings.
void printdrives();
void showdriveheading();
void printtypes();
void showtypeheading();

// Output destinations.
GM_STATE_EXTERN uint8_t printer;
GM_STATE_EXTERN int16_t file;
GM_STATE_EXTERN int out;  // handle of the listing file, -1 when closed
GM_SCREEN_STATE_EXTERN char fname[22];
int output_types(int index);
int output_drives(int index);
int get_file_name();

// Pictures.
void showtitle();
void showcredits();
void showsubtitle();
void display_quorvexs();
void showlogo();
int display_model_info(int index);
void display_adios();

// Interface notes: shows the note that the decode flags of the current model choose.
void show_interface_note();

}  // namespace gm::screens
