// The program's menus: the main menu (AT and other machines, colour and monochrome), its help
// screens, and the two output sub-menus with the file-name window.
#pragma once

#include <array>
#include <cstddef>

#include "screens/windows.h"
#include "winlib/menu.h"
#include "winlib/window.h"

namespace gm::screens {

using winlib::menu_rec;
using winlib::selection_rec;
using winlib::window_rec;

template <std::size_t N>
using selections = std::array<selection_rec, N>;

// A selection in colour: the bar bright, the text plain; typing hot chooses it too.
constexpr selection_rec choice(const char* text, int16_t col, int16_t row, char hot,
                               int (*action)(int), void (*help)() = nullptr) {
  return {text, col, row, bright_text.colour, plain_text.colour, hot, hot, action, "", help, 0};
}

// The monochrome twins of colour selections.
template <std::size_t N>
constexpr selections<N> mono_twins(selections<N> colour) {
  for (selection_rec& s : colour) {
    s.hilite_att = bright_text.mono;
    s.norm_att = plain_text.mono;
  }
  return colour;
}

// A menu as the program draws them all: light grey selections under a reverse bar as wide as
// the longest, the title centred in the bottom frame, Esc to leave.
template <std::size_t N>
constexpr menu_rec bar_menu(window_rec& w, const char* title, int16_t title_att, int help_key,
                            const selections<N>& sel) {
  return {&w,
          0x07,
          0x70,
          5,
          title_att,
          title,
          1,
          winlib::keys::esc,
          help_key,
          nullptr,
          nullptr,
          sel.data(),
          static_cast<int16_t>(N)};
}

// Main menu.
extern const selections<4> sel, mono_sel;
extern const selections<3> xtsel, mono_xtsel;

// Help screens (one record serves both display kinds).
void show_best_help();
void show_type_help();
void show_drive_help();
void show_model_help();
void write_best_help();
void write_type_help();
void write_drive_help();
void write_model_help();

// Output sub-menus and their actions.
extern const selections<3> typesel, mono_typesel, drivesel, mono_drivesel;
int display_types(int index);
int print_types(int index);
int file_types(int index);
int display_drives(int index);
int print_drives(int index);
int file_drives(int index);

// File-name window.

}  // namespace gm::screens
