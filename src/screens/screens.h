// The screens: main menu and help, model browser, listings, output destinations, pictures and
// interface notes.
#pragma once

#include <cstdint>

#include "screens/state.h"

namespace gm::screens {

// Main menu and help screens.
void showmenu();
int browse_models(int index);

// Model browser.
void getmodel();
void show_models();
int scrollem(int key_code);

// Listings.
void printdrives();
void showdriveheading();
void printtypes();
void showtypeheading();

// Output destinations.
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
