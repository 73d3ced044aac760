// The interface notes: their windows, and the choice of note from the decode flags of the
// model the browser has highlighted.
#include "screens/notes.h"

#include <cstring>

#include "catalogue/catalogue.h"
#include "screens/screens.h"
#include "screens/state.h"
#include "screens/windows.h"
#include "services/services.h"
#include "winlib/window.h"

namespace gm::screens {

namespace {

// SCSI notes: a blinking grey frame on red with light cyan text; the others a red frame on
// light grey. In monochrome only the zone bit recording note blinks.

constexpr const char* note_title = " ESC to Continue...";
constexpr shade note_title_att = {0x4B, 0x0F};  // light cyan on red; bright white on black
constexpr int title_bottom_centre = 5;

// Opens a note window, writes its title and text, waits for c, C or Esc and closes it, which
// brings back the screen under it.
void show_note(window_rec* w, void (*writer)()) {
  if (winlib::open_window(w) == -1) return;  // no room to save the screen: no note
  winlib::cursor_window(0, 0);
  winlib::title_window(w, note_title, pick(note_title_att), title_bottom_centre);
  writer();
  shell::waitc();
  winlib::close_window(w);
}

// Writes the highlighted model's number in the browser's model box in the attribute: the
// Quorvex number on the interface line, or the Brenmoor number when it has no other.
void write_model_number(int attr) {
  const catalogue::drive_rec* rec = catalogue::state.dtptr;
  if (std::strncmp(rec->model, "----", sizeof rec->model) != 0) {
    winlib::cursor(14, 15);
    winlib::aprintf(attr, "QX%-7.7s\n", rec->model);
  } else {
    winlib::cursor(14, 16);
    winlib::aprintf(attr, "%-10.10s\n", rec->oldmodel);
  }
}

// SCSI: the model number blinks while the note is up.
void show_scsi_note() {
  write_model_number(0x94);
  if (catalogue::state.zbr == 1 && catalogue::state.quorvex2 == 1)
    show_note(pick(screen_state.scsi2, screen_state.mono_scsi2), write_scsi2);
  else
    show_note(pick(screen_state.scsi1, screen_state.mono_scsi1), write_scsi1);
  write_model_number(0x1F);
}

}  // namespace

void show_interface_note() {
  const catalogue::State& d = catalogue::state;
  if (d.scsi == 1)
    show_scsi_note();
  else if (d.ide == 1 && d.embxt != 1)
    show_note(pick(screen_state.ideinfo, screen_state.mono_ideinfo), write_ide);
  else if (d.embxt == 1 && d.ide != 1)
    show_note(pick(screen_state.xtbusinfo, screen_state.mono_xtbusinfo), write_xtbus);
  else if (d.embxt == 1 && d.ide == 1)
    show_note(pick(screen_state.xtatinfo, screen_state.mono_xtatinfo), write_xtat);
  else if (d.rll == 1)
    show_note(pick(screen_state.rllinfo, screen_state.mono_rllinfo), write_rll);
  else if (d.mfm == 1)
    show_note(pick(screen_state.mfminfo, screen_state.mono_mfminfo), write_mfm);
  else if (d.esdi == 1)
    show_note(pick(screen_state.esdiinfo, screen_state.mono_esdiinfo), write_esdi);
}

}  // namespace gm::screens
