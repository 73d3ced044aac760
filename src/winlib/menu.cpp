// The menu engine: a window of selections with a highlight bar, driven by keys.
#include "winlib/menu.h"

#include <cstring>

#include "machine/machine.h"

namespace gm::winlib {

namespace {

int text_len(const char* text) { return static_cast<int>(std::strlen(text)); }

// A selection's own attribute of 0 means that it takes the menu's.
int norm_of(const menu_rec* m, const selection_rec& s) {
  return s.norm_att != 0 ? s.norm_att : m->norm_att;
}

int hilite_of(const menu_rec* m, const selection_rec& s) {
  return s.hilite_att != 0 ? s.hilite_att : m->hilite_att;
}

// Row 25 lies just below the rows that cls clears (0 to 24), which keeps the cursor out of sight.
void park_cursor() { cursor(1, 25); }

// Recolours the cells under the bar without touching their text. The bar is as wide as the
// selection's own text, the widest text (bar_type 1) or the whole interior (2), and is then cut at
// the right border: with right at 30, a bar from column 28 of width 5 shrinks to 2.
void paint_bar(const menu_rec* m, int index, int attr) {
  const window_rec* w = m->wndw;
  const selection_rec& s = m->sel_list[index];
  int col = w->left + 1 + s.col;
  int width = text_len(s.text);
  if (m->bar_type == 1) {
    width = 0;
    for (int i = 0; i < m->num_sel; ++i)
      if (text_len(m->sel_list[i].text) > width) width = text_len(m->sel_list[i].text);
  } else if (m->bar_type == 2) {
    col = w->left + 1;
    width = w->right - w->left - 1;
  }
  int row = w->top + 1 + s.row;
  if (row > w->bottom - 1) row = w->bottom - 1;
  if (col > w->right - 1) col = w->right - 1;
  if (col + width > w->right) width = w->right - col;
  change_att(col, row, width, attr);
}

int squared_distance(const selection_rec& a, const selection_rec& b) {
  return (a.row - b.row) * (a.row - b.row) + (a.col - b.col) * (a.col - b.col);
}

// The selection an arrow key moves the bar to from selection cur: first the closest one
// straight in that direction, else the nearest one anywhere on that side, else cur itself.
int arrow_target(const menu_rec* m, int cur, int k) {
  const selection_rec& s = m->sel_list[cur];
  const bool vertical = k == keys::up || k == keys::down;
  const bool backwards = k == keys::up || k == keys::left;
  auto along = [&](const selection_rec& x) { return vertical ? x.row : x.col; };
  auto across = [&](const selection_rec& x) { return vertical ? x.col : x.row; };
  const int limit = vertical ? 26 : 81;
  const int here = along(s);

  int best = -1;
  for (int i = 0; i < m->num_sel; ++i) {
    const selection_rec& x = m->sel_list[i];
    if (across(x) != across(s)) continue;
    const int v = along(x);
    // Row or column 0 fails this test, so going up or left it is the second pass that can reach
    // it.
    const bool ahead = backwards ? (0 < v && v < here) : (here < v && v < limit);
    if (!ahead) continue;
    if (best < 0 || (backwards ? v > along(m->sel_list[best]) : v < along(m->sel_list[best])))
      best = i;
  }
  if (best >= 0) return best;

  for (int i = 0; i < m->num_sel; ++i) {
    const selection_rec& x = m->sel_list[i];
    const int v = along(x);
    if (backwards ? v >= here : v <= here) continue;
    // The strict comparison keeps the earlier selection when two are equally near.
    if (best < 0 || squared_distance(s, x) < squared_distance(s, m->sel_list[best])) best = i;
  }
  return best >= 0 ? best : cur;
}

enum class Ran { go_on, left_menu, failed };

// Runs selection i with the menu window closed, then reopens the menu unless i ends it.
Ran run_selection(menu_rec* m, int i) {
  // The window is closed first so that the action finds the area under the menu restored;
  // init_menu later reopens it with i highlighted.
  close_window(m->wndw);
  const int result = execute_selection(m, i);
  if (result != 0 && m->key_func != nullptr) m->key_func(result);
  if (m->sel_list[i].exit_flag != 0) return Ran::left_menu;
  if (init_menu(m, i) == -1) return Ran::failed;
  return Ran::go_on;
}

}  // namespace

// The selections go to the top window, so the menu's must be open first; init_func runs before
// they are written, so they land over whatever it draws. pcursor reads selection 0, so the menu
// needs at least one.
int init_menu(menu_rec* m, int index) {
  if (open_window(m->wndw) == -1) return -1;
  title_window(m->wndw, m->title, m->title_att, m->title_pos);
  if (m->init_func != nullptr) m->init_func();
  display_selections(m);
  pcursor(m, 0, index);
  return 0;
}

void display_selections(menu_rec* m) {
  for (int i = 0; i < m->num_sel; ++i) {
    const selection_rec& s = m->sel_list[i];
    cursor_window(s.col, s.row);
    wprint_string_att(s.text, norm_of(m, s));
  }
  park_cursor();
}

// The new bar is painted second, so it still shows when both indexes are the same, as when an
// arrow key finds no target.
void pcursor(menu_rec* m, int old_index, int new_index) {
  paint_bar(m, old_index, norm_of(m, m->sel_list[old_index]));
  paint_bar(m, new_index, hilite_of(m, m->sel_list[new_index]));
}

int execute_selection(menu_rec* m, int index) {
  const selection_rec& s = m->sel_list[index];
  int result = 0;
  // An action takes precedence over a command; with neither the result is 0.
  if (s.action != nullptr)
    result = s.action(index);
  else if (s.command != nullptr)
    result = machine::pc().run_command(s.command);
  park_cursor();
  return result;
}

void execute_help(menu_rec* m, int index) {
  const selection_rec& s = m->sel_list[index];
  if (s.help_func != nullptr) s.help_func();
  park_cursor();
}

int menu(menu_rec* m) {
  if (init_menu(m, 0) == -1) return -1;
  int cur = 0;
  for (;;) {
    const int k = key();
    int run = -1;
    // Tested first, so this key closes the menu even if an arrow or a hot key has the same code.
    if (k == m->exit_key) {
      close_window(m->wndw);
      return 0;
    }
    if (k == m->help_key) {
      execute_help(m, cur);
    } else if (k == keys::up || k == keys::down || k == keys::left || k == keys::right) {
      const int target = arrow_target(m, cur, k);
      pcursor(m, cur, target);
      cur = target;
    } else if (k == keys::enter) {
      run = cur;
    } else {
      for (int i = 0; i < m->num_sel && run < 0; ++i) {
        const selection_rec& s = m->sel_list[i];
        // Extended key codes from 0x8000 up are negative in the int16_t fields; the cast makes
        // 0x8700 compare equal to what key returns.
        if (static_cast<uint16_t>(s.hot_key1) == k || static_cast<uint16_t>(s.hot_key2) == k)
          run = i;
      }
      if (run < 0 && m->key_func != nullptr) m->key_func(0);
    }
    if (run >= 0) {
      cur = run;
      const Ran how = run_selection(m, run);
      if (how == Ran::left_menu) return 0;
      if (how == Ran::failed) return -1;
    }
  }
}

}  // namespace gm::winlib
