// Data-driven menus: a window with selections, a highlight bar, hot keys, help and exit keys.
#pragma once

#include <cstdint>

#include "winlib/window.h"

namespace gm::winlib {

struct selection_rec {
  const char* text;
  int16_t col, row;
  int16_t hilite_att, norm_att;
  int16_t hot_key1, hot_key2;
  int (*action)(int index);
  const char* command;
  void (*help_func)();
  int16_t exit_flag;
};

struct menu_rec {
  window_rec* wndw;
  int16_t norm_att, hilite_att;
  int16_t title_pos, title_att;
  const char* title;
  int16_t bar_type;
  int exit_key, help_key;
  void (*init_func)();
  int (*key_func)(int result);
  const selection_rec* sel_list;
  int16_t num_sel;
  bool operator==(const menu_rec&) const = default;
};

// Both return 0, or -1 when the menu's window cannot be opened.
[[nodiscard]] int menu(menu_rec* m);
[[nodiscard]] int init_menu(menu_rec* m, int index);
void display_selections(menu_rec* m);
void pcursor(menu_rec* m, int old_index, int new_index);
int execute_selection(menu_rec* m, int index);
void execute_help(menu_rec* m, int index);

}  // namespace gm::winlib
