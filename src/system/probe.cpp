// Classifying the computer from its BIOS model bytes, and reading the BIOS date.
#include <cstdint>
#include <cstdlib>

#include "state/state.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::system {

using machine::FarPtr;
using machine::pc;

GM_STATE(uint8_t) at = 0;
GM_STATE(uint8_t) ps2 = 0;
GM_STATE(FarPtr) sysinfoptr;

namespace {

constexpr uint16_t rom_seg = 0xF000;
constexpr uint16_t model_off = 0xFFFE;
constexpr uint16_t date_off = 0xFFF5;

void detected(const char* text, uint8_t is_at, uint8_t is_ps2) {
  winlib::wprint_string(text);
  at = is_at;
  ps2 = is_ps2;
}

void classify(uint8_t model, uint8_t submodel) {
  switch (model) {
    case 0xFF:
      return detected(" PC computer detected", 0, 0);
    case 0xFE:
      return detected(" XT computer detected", 0, 0);
    case 0xFD:
      return detected(" PCjr computer detected", 0, 0);
    case 0xFB:
      return detected(" XT computer detected", 0, 0);
    case 0xFA:
      return detected(" PS 2 Model 30 detected", 1, 1);
    case 0xF9:
      return detected(" PC-Convertible detected", 0, 0);
    case 0xF8:
      return detected(" PS 2 Model 80 detected", 1, 1);
    case 0xFC:
      switch (submodel) {
        case 0x00:
        case 0x01:
          return detected(" AT computer detected", 1, 0);
        case 0x02:
          return detected(" XT-286 computer detected", 1, 0);
        case 0x04:
          return detected(" PS 2 Model 50 detected", 1, 1);
        case 0x05:
          return detected(" PS 2 Model 60 detected", 1, 1);
        default:
          winlib::wprintf(" Invalid Submodel %2x detected", submodel);
          return;
      }
    default:
      winlib::wprintf(" Invalid Model code %2x detected", model);
      return;
  }
}

}  // namespace

void checkat() {
  ps2 = 0;
  at = 0;
  machine::Machine& m = pc();

  uint8_t model = 0;
  uint8_t submodel = 0;
  FarPtr table;
  if (m.system_config(table)) {
    sysinfoptr = table;
    model = m.peekb(table.seg, static_cast<uint16_t>(table.off + 2));
    submodel = m.peekb(table.seg, static_cast<uint16_t>(table.off + 3));
  } else {
    // Early BIOSes have no configuration service; their model byte still sits at F000:FFFE.
    sysinfoptr = FarPtr{};
    model = m.peekb(rom_seg, model_off);
  }

  winlib::cursor_window(19, 2);
  classify(model, submodel);

  char date[9] = {};
  for (uint16_t i = 0; i < 8; ++i)
    date[i] = static_cast<char>(m.peekb(rom_seg, static_cast<uint16_t>(date_off + i)));
  if (date[2] != '/') return;
  winlib::wprintf("\n  BIOS date  %s", date);
  if (std::strtol(date + 6, nullptr, 10) < 82)
    winlib::wprint_string(" BIOS Upgrade May be Required!");
}

}  // namespace gm::system
