// The interface notes: their windows, and the choice of note from the decode flags of the
// model the browser has highlighted.
#include "screens/notes.h"

#include <cstring>

#include "catalogue/catalogue.h"
#include "screens/screens.h"
#include "shell/services.h"
#include "winlib/window.h"

namespace gm::screens {

namespace {

constexpr window_rec note_window(int16_t border_att, int16_t window_att, int16_t right,
                                 int16_t bottom) {
  return window_rec{GM_DOUBLE_FRAME, border_att, window_att, 2, 1, right, bottom};
}

// SCSI notes: a blinking grey frame on red with light cyan text; the others a red frame on
// light grey. In monochrome only the zone bit recording note blinks.
constexpr window_rec scsi1_initial = note_window(0xC7, 0x4B, 60, 11);
constexpr window_rec mono_scsi1_initial = note_window(0x0F, 0x07, 60, 11);
constexpr window_rec scsi2_initial = note_window(0xC7, 0x4B, 60, 12);
constexpr window_rec mono_scsi2_initial = note_window(0x8F, 0x87, 60, 12);
constexpr window_rec ideinfo_initial = note_window(0x74, 0x70, 59, 15);
constexpr window_rec mono_ideinfo_initial = note_window(0x0F, 0x07, 59, 15);
constexpr window_rec mfminfo_initial = note_window(0x74, 0x70, 59, 14);
constexpr window_rec mono_mfminfo_initial = note_window(0x0F, 0x07, 59, 14);
constexpr window_rec rllinfo_initial = note_window(0x74, 0x70, 59, 13);
constexpr window_rec mono_rllinfo_initial = note_window(0x0F, 0x07, 59, 13);
constexpr window_rec esdiinfo_initial = note_window(0x74, 0x70, 59, 13);
constexpr window_rec mono_esdiinfo_initial = note_window(0x0F, 0x07, 59, 13);
constexpr window_rec xtbusinfo_initial = note_window(0x74, 0x70, 59, 6);
constexpr window_rec mono_xtbusinfo_initial = note_window(0x0F, 0x07, 59, 6);
constexpr window_rec xtatinfo_initial = note_window(0x74, 0x70, 59, 7);
constexpr window_rec mono_xtatinfo_initial = note_window(0x0F, 0x07, 59, 7);

constexpr const char* note_title = " ESC to Continue...";
constexpr int title_bottom_centre = 5;

// The window for the display in use.
window_rec* choose(window_rec* colour, window_rec* monochrome) {
  return shell::mono == 1 ? monochrome : colour;
}

// Opens a note window, writes its title and text, waits for c, C or Esc and closes it, which
// brings back the screen under it.
void show_note(window_rec* w, void (*writer)()) {
  if (winlib::open_window(w) == -1) return;  // no room to save the screen: no note
  winlib::cursor_window(0, 0);
  winlib::title_window(w, note_title, shell::mono == 1 ? 0x0F : 0x4B, title_bottom_centre);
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
    show_note(choose(scsi2, mono_scsi2), write_scsi2);
  else
    show_note(choose(scsi1, mono_scsi1), write_scsi1);
  write_model_number(0x1F);
}

}  // namespace

window_rec scsi1_structure = scsi1_initial, mono_scsi1_structure = mono_scsi1_initial;
window_rec scsi2_structure = scsi2_initial, mono_scsi2_structure = mono_scsi2_initial;
window_rec ideinfo_structure = ideinfo_initial, mono_ideinfo_structure = mono_ideinfo_initial;
window_rec mfminfo_structure = mfminfo_initial, mono_mfminfo_structure = mono_mfminfo_initial;
window_rec rllinfo_structure = rllinfo_initial, mono_rllinfo_structure = mono_rllinfo_initial;
window_rec esdiinfo_structure = esdiinfo_initial, mono_esdiinfo_structure = mono_esdiinfo_initial;
window_rec xtbusinfo_structure = xtbusinfo_initial,
           mono_xtbusinfo_structure = mono_xtbusinfo_initial;
window_rec xtatinfo_structure = xtatinfo_initial, mono_xtatinfo_structure = mono_xtatinfo_initial;

window_rec* scsi1 = &scsi1_structure;
window_rec* mono_scsi1 = &mono_scsi1_structure;
window_rec* scsi2 = &scsi2_structure;
window_rec* mono_scsi2 = &mono_scsi2_structure;
window_rec* ideinfo = &ideinfo_structure;
window_rec* mono_ideinfo = &mono_ideinfo_structure;
window_rec* mfminfo = &mfminfo_structure;
window_rec* mono_mfminfo = &mono_mfminfo_structure;
window_rec* rllinfo = &rllinfo_structure;
window_rec* mono_rllinfo = &mono_rllinfo_structure;
window_rec* esdiinfo = &esdiinfo_structure;
window_rec* mono_esdiinfo = &mono_esdiinfo_structure;
window_rec* xtbusinfo = &xtbusinfo_structure;
window_rec* mono_xtbusinfo = &mono_xtbusinfo_structure;
window_rec* xtatinfo = &xtatinfo_structure;
window_rec* mono_xtatinfo = &mono_xtatinfo_structure;

void show_interface_note() {
  using namespace catalogue;
  if (scsi == 1)
    show_scsi_note();
  else if (ide == 1 && embxt != 1)
    show_note(choose(ideinfo, mono_ideinfo), write_ide);
  else if (embxt == 1 && ide != 1)
    show_note(choose(xtbusinfo, mono_xtbusinfo), write_xtbus);
  else if (embxt == 1 && ide == 1)
    show_note(choose(xtatinfo, mono_xtatinfo), write_xtat);
  else if (rll == 1)
    show_note(choose(rllinfo, mono_rllinfo), write_rll);
  else if (mfm == 1)
    show_note(choose(mfminfo, mono_mfminfo), write_mfm);
  else if (esdi == 1)
    show_note(choose(esdiinfo, mono_esdiinfo), write_esdi);
}

void reset_notes() {
  struct Slot {
    window_rec& rec;
    window_rec*& ptr;
    const window_rec& initial;
  };
  const Slot slots[] = {
      {scsi1_structure, scsi1, scsi1_initial},
      {mono_scsi1_structure, mono_scsi1, mono_scsi1_initial},
      {scsi2_structure, scsi2, scsi2_initial},
      {mono_scsi2_structure, mono_scsi2, mono_scsi2_initial},
      {ideinfo_structure, ideinfo, ideinfo_initial},
      {mono_ideinfo_structure, mono_ideinfo, mono_ideinfo_initial},
      {mfminfo_structure, mfminfo, mfminfo_initial},
      {mono_mfminfo_structure, mono_mfminfo, mono_mfminfo_initial},
      {rllinfo_structure, rllinfo, rllinfo_initial},
      {mono_rllinfo_structure, mono_rllinfo, mono_rllinfo_initial},
      {esdiinfo_structure, esdiinfo, esdiinfo_initial},
      {mono_esdiinfo_structure, mono_esdiinfo, mono_esdiinfo_initial},
      {xtbusinfo_structure, xtbusinfo, xtbusinfo_initial},
      {mono_xtbusinfo_structure, mono_xtbusinfo, mono_xtbusinfo_initial},
      {xtatinfo_structure, xtatinfo, xtatinfo_initial},
      {mono_xtatinfo_structure, mono_xtatinfo, mono_xtatinfo_initial},
  };
  for (const Slot& s : slots) {
    s.rec = s.initial;
    s.ptr = &s.rec;
  }
}

}  // namespace gm::screens
