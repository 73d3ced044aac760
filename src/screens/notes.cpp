// The interface notes: their windows, and the choice of note from the decode flags of the
// model the browser has highlighted.
#include "screens/notes.h"

#include <cstring>

#include "catalogue/catalogue.h"
#include "screens/screens.h"
#include "screens/windows.h"
#include "services/services.h"
#include "state/state.h"
#include "winlib/window.h"

namespace gm::screens {

namespace {

// SCSI notes: a blinking grey frame on red with light cyan text; the others a red frame on
// light grey. In monochrome only the zone bit recording note blinks.
constexpr att_pair scsi_note = {0xC7, 0x4B};
constexpr att_pair grey_note = {0x74, 0x70};
constexpr window_rec scsi1_colour = framed(scsi_note, 2, 1, 60, 11);
constexpr window_rec scsi2_colour = framed(scsi_note, 2, 1, 60, 12);
constexpr window_rec ideinfo_colour = framed(grey_note, 2, 1, 59, 15);
constexpr window_rec mfminfo_colour = framed(grey_note, 2, 1, 59, 14);
constexpr window_rec rllinfo_colour = framed(grey_note, 2, 1, 59, 13);
constexpr window_rec esdiinfo_colour = framed(grey_note, 2, 1, 59, 13);
constexpr window_rec xtbusinfo_colour = framed(grey_note, 2, 1, 59, 6);
constexpr window_rec xtatinfo_colour = framed(grey_note, 2, 1, 59, 7);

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
  const catalogue::drive_rec* rec = catalogue::dtptr;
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
  if (catalogue::zbr == 1 && catalogue::quorvex2 == 1)
    show_note(pick(scsi2, mono_scsi2), write_scsi2);
  else
    show_note(pick(scsi1, mono_scsi1), write_scsi1);
  write_model_number(0x1F);
}

}  // namespace

GM_SCREEN_STATE(window_rec) scsi1_structure = scsi1_colour;
GM_SCREEN_STATE(window_rec) mono_scsi1_structure = mono_twin(scsi1_colour);
GM_SCREEN_STATE(window_rec) scsi2_structure = scsi2_colour;
GM_SCREEN_STATE(window_rec) mono_scsi2_structure = mono_twin(scsi2_colour, {0x8F, 0x87});
GM_SCREEN_STATE(window_rec) ideinfo_structure = ideinfo_colour;
GM_SCREEN_STATE(window_rec) mono_ideinfo_structure = mono_twin(ideinfo_colour);
GM_SCREEN_STATE(window_rec) mfminfo_structure = mfminfo_colour;
GM_SCREEN_STATE(window_rec) mono_mfminfo_structure = mono_twin(mfminfo_colour);
GM_SCREEN_STATE(window_rec) rllinfo_structure = rllinfo_colour;
GM_SCREEN_STATE(window_rec) mono_rllinfo_structure = mono_twin(rllinfo_colour);
GM_SCREEN_STATE(window_rec) esdiinfo_structure = esdiinfo_colour;
GM_SCREEN_STATE(window_rec) mono_esdiinfo_structure = mono_twin(esdiinfo_colour);
GM_SCREEN_STATE(window_rec) xtbusinfo_structure = xtbusinfo_colour;
GM_SCREEN_STATE(window_rec) mono_xtbusinfo_structure = mono_twin(xtbusinfo_colour);
GM_SCREEN_STATE(window_rec) xtatinfo_structure = xtatinfo_colour;
GM_SCREEN_STATE(window_rec) mono_xtatinfo_structure = mono_twin(xtatinfo_colour);

GM_SCREEN_STATE(window_rec*) scsi1 = &scsi1_structure;
GM_SCREEN_STATE(window_rec*) mono_scsi1 = &mono_scsi1_structure;
GM_SCREEN_STATE(window_rec*) scsi2 = &scsi2_structure;
GM_SCREEN_STATE(window_rec*) mono_scsi2 = &mono_scsi2_structure;
GM_SCREEN_STATE(window_rec*) ideinfo = &ideinfo_structure;
GM_SCREEN_STATE(window_rec*) mono_ideinfo = &mono_ideinfo_structure;
GM_SCREEN_STATE(window_rec*) mfminfo = &mfminfo_structure;
GM_SCREEN_STATE(window_rec*) mono_mfminfo = &mono_mfminfo_structure;
GM_SCREEN_STATE(window_rec*) rllinfo = &rllinfo_structure;
GM_SCREEN_STATE(window_rec*) mono_rllinfo = &mono_rllinfo_structure;
GM_SCREEN_STATE(window_rec*) esdiinfo = &esdiinfo_structure;
GM_SCREEN_STATE(window_rec*) mono_esdiinfo = &mono_esdiinfo_structure;
GM_SCREEN_STATE(window_rec*) xtbusinfo = &xtbusinfo_structure;
GM_SCREEN_STATE(window_rec*) mono_xtbusinfo = &mono_xtbusinfo_structure;
GM_SCREEN_STATE(window_rec*) xtatinfo = &xtatinfo_structure;
GM_SCREEN_STATE(window_rec*) mono_xtatinfo = &mono_xtatinfo_structure;

void show_interface_note() {
  using namespace catalogue;
  if (scsi == 1)
    show_scsi_note();
  else if (ide == 1 && embxt != 1)
    show_note(pick(ideinfo, mono_ideinfo), write_ide);
  else if (embxt == 1 && ide != 1)
    show_note(pick(xtbusinfo, mono_xtbusinfo), write_xtbus);
  else if (embxt == 1 && ide == 1)
    show_note(pick(xtatinfo, mono_xtatinfo), write_xtat);
  else if (rll == 1)
    show_note(pick(rllinfo, mono_rllinfo), write_rll);
  else if (mfm == 1)
    show_note(pick(mfminfo, mono_mfminfo), write_mfm);
  else if (esdi == 1)
    show_note(pick(esdiinfo, mono_esdiinfo), write_esdi);
}

}  // namespace gm::screens
