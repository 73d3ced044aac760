// Classifying the computer from its BIOS model bytes, and reading the BIOS date.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/machine_classes.h"
#include "system/state.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::system {

// Each thread starts with its own copy, so probes on different threads do not overwrite each
// other's results.
thread_local constinit State state;

using machine::FarPtr;
using machine::pc;

namespace {

constexpr uint16_t rom_seg = 0xF000;
constexpr uint16_t model_off = 0xFFFE;
// The eight date characters take F000:FFF5 to F000:FFFC, just below the model byte.
constexpr uint16_t date_off = 0xFFF5;

Probe classified(Probe r, const char* text, uint8_t is_at, uint8_t is_ps2) {
  std::snprintf(r.class_text, sizeof r.class_text, "%s", text);
  r.at = is_at;
  r.ps2 = is_ps2;
  return r;
}

// An exact match of model and submodel wins. Failing that, the text names the byte that was not
// recognised, and at and ps2 stay as they came in.
Probe classify(Probe r) {
  if (const machine::MachineClass* k = machine::machine_class(r.model, r.submodel))
    return classified(r, k->detected, k->at, k->ps2);
  if (machine::known_model(r.model)) {
    std::snprintf(r.class_text, sizeof r.class_text, " Invalid Submodel %2x detected", r.submodel);
  } else {
    std::snprintf(r.class_text, sizeof r.class_text, " Invalid Model code %2x detected", r.model);
  }
  return r;
}

}  // namespace

Probe probe() {
  machine::Machine& m = pc();
  Probe r;
  FarPtr table;
  if (m.system_config(table)) {
    r.table = table;
    // The configuration table opens with a two-byte length, so the model is at offset 2 and the
    // submodel at 3.
    r.model = m.peekb(table.seg, static_cast<uint16_t>(table.off + 2));
    r.submodel = m.peekb(table.seg, static_cast<uint16_t>(table.off + 3));
  } else {
    // Early BIOSes have no configuration service; their model byte still sits at F000:FFFE.
    r.model = m.peekb(rom_seg, model_off);
  }
  r = classify(r);

  // The ninth byte stays 0 and ends the string.
  char date[9] = {};
  for (uint16_t i = 0; i < 8; ++i)
    date[i] = static_cast<char>(m.peekb(rom_seg, static_cast<uint16_t>(date_off + i)));
  // Without a slash after the month the bytes are not taken as a date, and dated and date stay
  // unset.
  if (date[2] != '/') return r;
  r.dated = true;
  std::memcpy(r.date, date, sizeof date);
  // The year starts at index 6: "04/24/81" gives 81 and sets upgrade, "01/10/84" gives 84 and does
  // not.
  r.upgrade = std::strtol(date + 6, nullptr, 10) < 82;
  return r;
}

// Needs the system-check window open, as it writes into it. The flags it stores choose the pass in
// system_check and make install_type refuse a PS/2.
void checkat() {
  state.ps2 = 0;
  state.at = 0;
  const Probe r = probe();
  state.sysinfoptr = r.table;
  winlib::cursor_window(19, 2);
  winlib::wprint_string(r.class_text);
  state.at = r.at;
  state.ps2 = r.ps2;
  if (!r.dated) return;
  winlib::wprintf("\n  BIOS date  %s", r.date);
  if (r.upgrade) winlib::wprint_string(" BIOS Upgrade May be Required!");
}

}  // namespace gm::system
