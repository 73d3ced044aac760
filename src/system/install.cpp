// Installing a drive type into CMOS, and the restart that makes the BIOS use it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "biostable/biostable.h"
#include "machine/user_type.h"
#include "services/keys.h"
#include "services/look.h"
#include "services/services.h"
#include "system/state.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::system {

using machine::pc;
using winlib::window_rec;

namespace {

constexpr uint8_t reg_types = 0x12;
constexpr uint8_t reg_ext0 = 0x19;
constexpr uint8_t reg_ext1 = 0x1A;

bool yes(char k) { return k == 'y' || k == 'Y'; }

// The registers an installation may change, as they were before it.
struct SavedTypes {
  uint8_t types, ext0, ext1;
};

void put_back(const SavedTypes& s) {
  const struct {
    uint8_t reg, value;
  } regs[] = {{reg_types, s.types}, {reg_ext0, s.ext0}, {reg_ext1, s.ext1}};
  for (const auto& r : regs)
    if (cmos_read(r.reg) != r.value) cmos_write(r.reg, r.value);
}

// The dialog for one drive: drive 0 keeps its type in the high nibble of 12h (extended type
// in 19h, parameters through vector 41h), drive 1 in the low nibble (1Ah, vector 46h).
void install_type(int drive) {
  if (state.ps2 != 0) return;  // installation is refused on PS/2 models
  const uint8_t t = biostable::state.found_type;
  window_rec* w = shell::pick(state.settype, state.mono_settype);
  if (winlib::open_window(w) == -1) return;  // no dialog: nothing is installed, as after N
  winlib::cursor_window(0, 1);
  print_type_heading();
  type_drives_installed();

  winlib::cursor_window(0, 8);
  if (drive == 0) {
    winlib::fprint_window(w, " Set drive 0 type = %2d  Y or N?", t);
  } else {
    winlib::fprint_window(w, " Set drive 1 type = %2d  Y or N?", t);
  }
  shell::state.c = ' ';
  // An extended key is no answer, and its scan code must not reach the browser as a key of
  // its own (Alt-N would come back as '1' and open the other drive's dialog).
  shell::state.c = static_cast<char>(shell::read_plain_key());
  if (yes(shell::state.c)) {
    warning();
  } else {
    shell::state.c = ' ';
  }

  if (yes(shell::state.c)) {
    const bool installed = install(drive, t) == Installed::installed;
    type_drives_installed();
    if (installed) {
      winlib::wprint_string("\n New type installed             \n");
      state.must_boot = 1;
    } else {
      winlib::wprint_string("\nERROR Drive Type NOT! updated\n");
      winlib::wprint_string(" Please Manually install with BIOS setup routine\n");
    }
    shell::get_c();
  }
  winlib::close_window(w);
}

}  // namespace

namespace {

SavedTypes saved_types() {
  return {cmos_read(reg_types), cmos_read(reg_ext0), cmos_read(reg_ext1)};
}

// Writes type t for drive 0 or 1 over the type registers as they were: types below 15 in the
// drive's nibble of 12h, others as nibble 15 and the type in 19h or 1Ah.
void put_type(int drive, uint8_t t, const SavedTypes& before) {
  uint8_t v = before.types;
  const uint8_t ext = drive == 0 ? reg_ext0 : reg_ext1;
  if (t < 15) {
    v = drive == 0 ? static_cast<uint8_t>((v & 0x0F) | (t << 4))
                   : static_cast<uint8_t>((v & 0xF0) | t);
    cmos_write(reg_types, v);
  } else {
    v = static_cast<uint8_t>(v | (drive == 0 ? 0xF0 : 0x0F));
    cmos_write(reg_types, v);
    cmos_write(ext, t);
  }
}

}  // namespace

bool write_user_type(int drive, uint8_t t, const machine::UserTypePlace& place,
                     const biostable::bios_type_rec& g) {
  const SavedTypes before = saved_types();
  const std::size_t n = machine::user_type_bytes(place.layout);
  const auto bytes = machine::encode_user_type(place.layout, g);
  uint8_t old[machine::kMaxUserTypeBytes] = {};
  auto reg = [&](std::size_t i) { return static_cast<uint8_t>(place.first + i); };
  for (std::size_t i = 0; i < n; ++i) old[i] = cmos_read(reg(i));
  for (std::size_t i = 0; i < n; ++i) cmos_write(reg(i), bytes[i]);
  put_type(drive, t, before);

  read_types();
  bool same = t == (drive == 0 ? state.drivec : state.drived);
  for (std::size_t i = 0; i < n; ++i) same = same && cmos_read(reg(i)) == bytes[i];
  // Kept as install keeps a type: committed, or undone when the commit fails.
  if (same) {
    set_bios_chksum();
    if (pc().commit_cmos()) return true;
  }
  put_back(before);
  for (std::size_t i = 0; i < n; ++i)
    if (cmos_read(reg(i)) != old[i]) cmos_write(reg(i), old[i]);
  return false;
}

Installed install(int drive, int t) {
  // A type the BIOS refuses is never written (the search offers none).
  if (biostable::family_refuses(biostable::bios_family(), t)) return Installed::refused;
  const auto type = static_cast<uint8_t>(t);
  const SavedTypes before = saved_types();
  put_type(drive, type, before);
  // Type 0 has no table entry: the vector keeps what it holds.
  const uint8_t vector = drive == 0 ? 0x41 : 0x46;
  const machine::FarPtr old_vector = pc().get_vector(vector);
  if (t != 0) pc().set_vector(vector, biostable::type_ptr(t));

  read_types();
  Installed out = Installed::not_read_back;
  if (t == (drive == 0 ? state.drivec : state.drived)) {
    set_bios_chksum();
    // Where the installation is kept: a CMOS image file is replaced here, with the types and
    // their checksum. When it cannot be, CMOS reads as the file holds it, and the installation
    // is undone as after a read-back that does not match.
    if (pc().commit_cmos()) return Installed::installed;
    out = Installed::not_kept;
  }
  // The stored checksum only covers the old bytes: leave none of the new ones behind, the old
  // type with its own geometry.
  put_back(before);
  pc().set_vector(vector, old_vector);
  return out;
}

void set_drivec_type() { install_type(0); }

void set_drived_type() { install_type(1); }

void write_type_warning() {
  static const struct {
    const char* text;
    int blanks;
    const char* line_end;
  } lines[] = {
      {"      ***   WARNING! WARNING! WARNING! WARNING!  ****", 3, "\n\n"},
      {" You are about to alter your CMOS drive setup types!!", 4, "\n"},
      {" If you presently have hard drives installed, you may", 4, "\n"},
      {" render these drives inaccessible by installing an invalid", 0, "\n"},
      {" type.  Continue only if you are going to install the", 4, "\n"},
      {" selected drive in THIS computer.", 23, "\n\n"},
      {" INSTALL THIS TYPE? Y or N", 2, ""},
  };
  winlib::cursor_window(0, 0);
  for (const auto& l : lines) winlib::wprintf("%s%*s%s", l.text, l.blanks, "", l.line_end);
}

void warning() {
  window_rec* w = shell::pick(state.warn, state.mono_warn);
  shell::state.c = ' ';
  if (winlib::open_window(w) == -1) return;  // no warning shown: taken as N
  write_type_warning();
  shell::state.c = ' ';
  shell::state.c = static_cast<char>(shell::read_plain_key());  // an extended key goes whole
  winlib::close_window(w);
}

void cold_boot() {
  pc().restart();
  std::abort();  // a restart does not come back
}

}  // namespace gm::system
