// The installed-drive report: the CMOS drive types and the geometry the BIOS uses for each.
#include <cstdint>

#include "biostable/biostable.h"
#include "catalogue/catalogue.h"
#include "services/look.h"
#include "system/state.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::system {

using machine::pc;
using winlib::window_rec;

namespace {

constexpr uint8_t vector_drive0 = 0x41;
constexpr uint8_t vector_drive1 = 0x46;

// One drive's line at interior (10, row): the type with the geometry of the block its vector
// points at, or the no-drive text; blank_line pads that text with blanks to the last interior
// column but one (no wrap), so that it covers a geometry line an earlier report left there.
void drive_line(window_rec* w, int row, int16_t type, uint8_t vector, bool blank_line) {
  winlib::cursor_window(10, row);
  if (type <= 0) {
    if (blank_line) {
      winlib::wprintf("%-58s", " NOT ATTACHED!");
    } else {
      winlib::wprint_string(" NOT ATTACHED!");
    }
    return;
  }
  const biostable::bios_type_rec e = biostable::read_type(pc().get_vector(vector));
  catalogue::state.lbas = catalogue::total_sectors(static_cast<uint16_t>(e.cyls), e.heads, e.spt);
  catalogue::state.meg = catalogue::megabytes(catalogue::state.lbas);
  winlib::fprint_window(w, " %2d  %4d      %2d     %4d       %4d      %2d    %6.2f\n", type,
                        static_cast<uint16_t>(e.cyls), e.heads, e.wpc, e.lzone, e.spt,
                        static_cast<double>(catalogue::state.meg));
}

}  // namespace

void read_types() {
  const uint8_t v = cmos_read(0x12);
  state.drived = static_cast<int16_t>(v & 0x0F);
  state.drivec = static_cast<int16_t>(v >> 4);
  if (state.drivec == 15) state.drivec = cmos_read(0x19);
  if (state.drived == 15) state.drived = cmos_read(0x1A);
}

biostable::bios_type_rec installed_entry(int drive) {
  return biostable::read_type(pc().get_vector(drive == 0 ? vector_drive0 : vector_drive1));
}

void print_type_heading() {
  static const char* const lines[] = {
      "                     Current Drive Types Detected",
      "        Drive                   Write    Landing   Total",
      "        Type   Cyls    Heads   Precomp    Zone    Sectors    Meg",
      "        ________________________________________________________",
      " Drive 0:",
      " Drive 1:",
  };
  for (const char* line : lines) winlib::wprintf("%-65s\n", line);
}

void drives_installed() {
  window_rec* w = shell::pick(state.chksys, state.mono_chksys);
  read_types();
  drive_line(w, 8, state.drivec, vector_drive0, false);
  drive_line(w, 9, state.drived, vector_drive1, false);
}

// The installation dialog shows this report before and after a change, on the same rows.
void type_drives_installed() {
  window_rec* w = shell::pick(state.settype, state.mono_settype);
  read_types();
  drive_line(w, 5, state.drivec, vector_drive0, true);
  drive_line(w, 6, state.drived, vector_drive1, true);
}

}  // namespace gm::system
