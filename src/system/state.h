// The system's globals: the machine probe, CMOS, the installed drives, the installation, and
// the window records of the installed-drive report and the installation dialog (each with its
// monochrome twin; the system-check screen shows its drive report in chksys), one set per
// thread that runs the program.
#pragma once

#include <cstdint>

#include "machine/machine.h"
#include "services/look.h"
#include "winlib/window.h"

namespace gm::system {

using winlib::window_rec;

inline constexpr window_rec chksys_colour = winlib::framed(shell::blue_dialog, 5, 4, 75, 20);
inline constexpr window_rec settype_colour = winlib::framed(shell::blue_dialog, 5, 8, 75, 20);
inline constexpr window_rec warn_colour =
    winlib::framed({0x47, 0x4F}, 6, 4, 69, 15);  // white on red

struct State {
  uint8_t at = 0;   // AT-class machine
  uint8_t ps2 = 0;  // an IBM PS/2 model
  machine::FarPtr sysinfoptr;
  uint16_t cmoschksum = 0;
  int16_t drivec = 0, drived = 0;
  uint8_t must_boot = 0;  // a drive type was installed; read at exit
  window_rec chksys = chksys_colour, mono_chksys = winlib::mono_twin(chksys_colour);
  window_rec settype = settype_colour, mono_settype = winlib::mono_twin(settype_colour);
  window_rec warn = warn_colour, mono_warn = winlib::mono_twin(warn_colour);
  bool operator==(const State&) const = default;
};
extern thread_local constinit State state;

}  // namespace gm::system
