// The model browser: the catalogue as a scrolling list, with the highlighted model's interface,
// features, geometries and best BIOS type, and the keys to show its note or install its type.
#include "screens/browser.h"

#include <cstdio>
#include <cstring>

#include "biostable/biostable.h"
#include "catalogue/catalogue.h"
#include "screens/screens.h"
#include "screens/state.h"
#include "screens/windows.h"
#include "services/services.h"
#include "system/system.h"

namespace gm::screens {

namespace cat = catalogue;
using winlib::window_rec;

namespace {

constexpr int page_rows = 16;
constexpr int list_row0 = 2;    // screen row of the list's first line
constexpr int hilite_col = 58;  // the highlight leaves out the line's leading blank
// A list row is 21 columns wide: a blank, QX and 7 characters, then a blank and 10 more. Without
// the leading blank 20 remain.
constexpr int hilite_len = 20;
constexpr shade key_line_att = {0x74, 0x7F};  // the key line: red on grey; bright white on grey

int text_att() { return pick(bright_text); }
int list_att() { return pick(plain_text); }
window_rec* model_box() { return pick(screen_state.get_model, screen_state.mono_get_model); }
window_rec* param_box() { return pick(screen_state.params, screen_state.mono_params); }
window_rec* list_box() { return pick(screen_state.models, screen_state.mono_models); }

// row counts within the page, from 0 to page_rows - 1, not within the catalogue: row 3 is screen
// row 5.
void highlight(int row, int attr) {
  winlib::change_att(hilite_col, list_row0 + row, hilite_len, attr);
}

// tstmodel: eight blanks, then the model code, or the Brenmoor number for a "----" row.
void fill_tstmodel(const cat::drive_rec& r) {
  const char* src = std::strcmp(r.model, "----") == 0 ? r.oldmodel : r.model;
  // The text is copied over the blanks from index 0 and ended at n, so a code of four characters
  // leaves blanks only behind its terminator, at 5 to 7.
  std::memset(cat::state.tstmodel, ' ', 8);
  cat::state.tstmodel[8] = '\0';
  const std::size_t n = strnlen(src, sizeof cat::state.tstmodel - 1);
  std::memcpy(cat::state.tstmodel, src, n);
  cat::state.tstmodel[n] = '\0';
}

// Takes the field from the decode flags, so decode_record must have run on the same record first.
void show_interface(const cat::drive_rec& r) {
  winlib::cursor(14, 15);
  const char* field = interface_field();
  if (field[0] == '\0') return;
  winlib::aprintf(text_att(), "QX%-7.7s%s", r.model, field);
}

void show_features() {
  const catalogue::State& d = catalogue::state;
  const int a = text_att();
  winlib::cursor(24, 16);
  winlib::aprintf(a, "%s", feature_field());

  winlib::cursor(44, 15);
  if (d.s2_12 == 1) {
    winlib::aprintf(a, "2 1/2 in.");
  } else if (d.s3_12 == 1) {
    winlib::aprintf(a, "3 1/2 in.");
  } else if (d.s5_14 == 1) {
    winlib::aprintf(a, "5 1/4 in.");
  } else {
    // Nine blanks, the width of each size text, wipe what the last record left here; the height
    // below does the same with eleven.
    winlib::aprintf(a, "         ");
  }

  winlib::cursor(43, 16);
  if (d.s1_height == 1) {
    winlib::aprintf(a, "1in. height");
  } else if (d.half_height == 1) {
    winlib::aprintf(a, "half height");
  } else if (d.full_height == 1) {
    winlib::aprintf(a, "full height");
  } else {
    winlib::aprintf(a, "           ");
  }
}

void show_geometry(const cat::drive_rec& r) {
  const int a = text_att();
  winlib::cursor(14, 16);
  winlib::aprintf(a, "%-10.10s\n", r.oldmodel);

  // Runs before the rows are printed, as they take meg, lbas, cmeg and clbas from cat::state
  // rather than from r.
  cat::calc_params();
  winlib::cursor(15, 21);
  winlib::aprintf(a, "%4d   %2d      %4d    %4d      %2d    %6.2f    %9.0f ", r.cyls, r.heads,
                  r.wpc, r.lzone, r.spt, static_cast<double>(cat::state.meg),
                  static_cast<double>(cat::state.lbas));
  winlib::cursor(15, 22);
  if (cat::state.ide == 1) {
    winlib::aprintf(a, "%4d   %2d      %4d    %4d      %2d    %6.2f    %9.0f ", r.ccyls, r.cheads,
                    r.cwpc, r.clzone, r.cspt, static_cast<double>(cat::state.cmeg),
                    static_cast<double>(cat::state.clbas));
  } else {
    // 59 columns is the width of the row printed above, so an IDE record's second row is wiped
    // when the next record has none.
    winlib::aprintf(a, "%59s", "");
  }
}

void show_best_type() {
  const int a = text_att();
  winlib::cursor(12, 23);
  switch (biostable::type_rule()) {
    case biostable::TypeRule::scsi:
      winlib::aprintf(a, "           SET TO TYPE 0 OR NOT INSTALLED!                   ");
      // Set here and for xt_bus because no search runs in these cases; otherwise the type found
      // for an earlier record would stay.
      biostable::state.found_type = 0;
      break;
    case biostable::TypeRule::xt_bus:
      winlib::aprintf(a, "%61s", "");
      biostable::state.found_type = 0;
      break;
    case biostable::TypeRule::search:
      cat::drive_lbas();
      biostable::findbesttype();
      break;
  }
}

// Whether the decode flags name an interface that has an installation note.
bool has_note() {
  const catalogue::State& d = catalogue::state;
  return d.scsi == 1 || d.ide == 1 || d.embxt == 1 || d.rll == 1 || d.mfm == 1 || d.esdi == 1;
}

// False when one of the three windows cannot be opened.
bool open_browser() {
  winlib::cls();
  showlogo();

  if (winlib::open_window(model_box()) == -1) return false;
  winlib::cursor_window(0, 0);
  winlib::wprintf("Please Select Drive       Interface     Form Factor\n");
  winlib::wprintf(" Quorvex  #\n");
  winlib::wprintf(" Brenmoor #");

  if (winlib::open_window(param_box()) == -1) return false;
  winlib::cursor(6, 24);
  winlib::aprintf(pick(key_line_att), " ESC-exit    %c   %c    PGUP    PGDN    HOME    END   ",
                  0x18, 0x19);
  winlib::aprintf(0x70, "<ret> for Info ");

  // The four are kept in step: dtptroffset is model_start + model_y, and dtptr points at that
  // record. show_models below already reads model_start.
  state.model_start = 0;
  state.model_y = 0;
  state.dtptroffset = 0;
  cat::state.dtptr = &cat::drivetype[0];

  window_rec* p = param_box();
  winlib::cursor_window(0, 0);
  winlib::fprint_window(
      p, " PARAMETERS   Cyls  Heads   Precomp   LZ     Sectors   Meg     Total Sectors\n");
  winlib::fprint_window(p, " PHYSICAL\n");
  winlib::fprint_window(p, " CUSTOM/USER\n");
  winlib::fprint_window(p, " BEST TYPE = ");

  // Opened last so that it is the current window when show_models writes its rows.
  if (winlib::open_window(list_box()) == -1) return false;
  winlib::cursor(63, 1);
  winlib::aprintf(text_att(), " DRIVES ");
  show_models();
  highlight(0, text_att());

  cat::calc_params();
  return true;
}

// Closes whichever of the three windows are open.
void close_browser() {
  winlib::close_window(param_box());
  winlib::close_window(list_box());
  winlib::close_window(model_box());
  display_quorvexs();
}

}  // namespace

void decode_record(const cat::drive_rec& r) {
  // tstmodel is filled first since what_interface is handed it; the decoded flags then serve the
  // two field functions, show_features and has_note.
  fill_tstmodel(r);
  shell::clear_vars();
  cat::what_interface(cat::state.tstmodel);
}

const char* interface_field() { return cat::interface_field(cat::decoded_flags()); }

const char* feature_field() { return cat::feature_field(cat::decoded_flags()); }

void show_models() {
  winlib::cursor_window(0, 0);
  for (int i = 0; i < page_rows; ++i) {
    const cat::drive_rec& r = cat::drivetype[state.model_start + i];
    // An empty record prints nothing but still gets its newline, so later rows keep their places.
    if (r.model[0] != '\0') {
      winlib::wprintf(" QX%-7.7s", r.model);
      winlib::wprintf(" %-10.10s", r.oldmodel);
    }
    if (i < page_rows - 1) winlib::wprintf("\n");
  }
}

// Moves are worked out in the copies s and r and stored together at the end; a key it does not
// handle returns early with the state and screen untouched.
int scrollem(int key_code) {
  namespace k = winlib::keys;
  const int n = cat::numdrives;
  int s = state.model_start;
  int r = state.model_y;
  switch (key_code) {
    case k::up:
      // The highlight moves first; only at the top row does the page move, so start 5 and row 0
      // become start 4 and row 0.
      if (r > 0) {
        highlight(r, list_att());
        --r;
      } else if (s > 0) {
        --s;
      }
      break;
    case k::down:
      if (r < page_rows - 1) {
        highlight(r, list_att());
        ++r;
      } else if (s + page_rows < n) {
        // With 100 records the page stops at start 84: 83 + 16 is below 100 and moves on, 84 + 16
        // is not.
        ++s;
      }
      break;
    case k::pgup:
      s = s >= page_rows ? s - page_rows : 0;
      break;
    case k::pgdn:
      // Clamped to the last full page: with 100 records, start 70 goes to 84, not 86. This and End
      // need at least page_rows records, or the start would be negative.
      s = s + page_rows <= n - page_rows ? s + page_rows : n - page_rows;
      break;
    case k::home:
      // r is left alone by the paging keys, so Home with the highlight on row 3 selects record 3.
      s = 0;
      break;
    case k::end:
      s = n - page_rows;
      break;
    default:
      return key_code;
  }
  // Up and Down redraw only when the page moved; the other four always redraw.
  const bool redraw = s != state.model_start || (key_code != k::up && key_code != k::down);
  state.model_start = static_cast<int16_t>(s);
  state.model_y = static_cast<int16_t>(r);
  if (redraw) show_models();
  state.dtptroffset = static_cast<int16_t>(s + r);
  cat::state.dtptr = &cat::drivetype[state.dtptroffset];
  highlight(r, text_att());
  cat::calc_params();
  return key_code;
}

void getmodel() {
  namespace k = winlib::keys;
  // A browser that cannot open its windows is left at once, as by Esc.
  if (!open_browser()) {
    close_browser();
    return;
  }
  int key_code = 0;
  do {
    const cat::drive_rec& r = *cat::state.dtptr;
    decode_record(r);
    show_interface(r);
    show_features();
    show_geometry(r);
    show_best_type();

    key_code = winlib::key();
    switch (key_code) {
      case k::up:
      case k::down:
      case k::pgup:
      case k::pgdn:
      case k::home:
      case k::end:
        scrollem(key_code);
        break;
      // Neither digit ends the loop, which goes round and draws the details again.
      case '0':
        system::set_drivec_type();
        break;
      case '1':
        system::set_drived_type();
        break;
      case k::enter:
        // Without a note for the interface, Enter leaves like Esc.
        if (has_note()) {
          show_interface_note();
          // The list must be current again before the next scroll, because show_models writes to
          // the current window.
          winlib::activate(list_box());
          // A blank replaces Enter so that the loop's condition does not take it as the way out.
          key_code = ' ';
        }
        break;
      default:
        break;
    }
  } while (key_code != k::esc && key_code != k::enter);
  close_browser();
}

}  // namespace gm::screens
