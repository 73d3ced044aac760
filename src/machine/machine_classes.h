// The classes of computer that the BIOS model byte names (with the submodel byte where one
// model byte stands for several), as the system check tells them apart, and the machines
// --machine offers of them. The emulated machine gives the AT's CMOS to the AT classes.
#pragma once

#include <cstdint>

namespace gm::machine {

// The machines --machine offers; what the system-configuration service answers for each.
enum class MachineKind : uint8_t {
  pc,
  xt,
  pcjr,
  at,
  xt286,
  ps2_30,
  ps2_50,
  ps2_60,
  ps2_80,
  convertible
};

struct MachineClass {
  uint8_t model;
  int16_t submodel;      // the submodel byte of the class; -1: any (--machine answers 0)
  const char* detected;  // the system check's line for it
  bool at;               // an AT-class machine, with the AT's CMOS
  bool ps2;              // an IBM PS/2 model
  const char* name;      // its --machine name; null when --machine does not offer it
  MachineKind kind;      // the machine --machine gives for it, when named
};

// In the order the help lists the names.
inline constexpr MachineClass kMachineClasses[] = {
    {0xFF, -1, " PC computer detected", false, false, "pc", MachineKind::pc},
    {0xFE, -1, " XT computer detected", false, false, "xt", MachineKind::xt},
    {0xFB, -1, " XT computer detected", false, false, nullptr, MachineKind::xt},
    {0xFD, -1, " PCjr computer detected", false, false, "pcjr", MachineKind::pcjr},
    {0xFC, 0x00, " AT computer detected", true, false, nullptr, MachineKind::at},
    {0xFC, 0x01, " AT computer detected", true, false, "at", MachineKind::at},
    {0xFC, 0x02, " XT-286 computer detected", true, false, "xt286", MachineKind::xt286},
    {0xFA, -1, " PS 2 Model 30 detected", true, true, "ps2-30", MachineKind::ps2_30},
    {0xFC, 0x04, " PS 2 Model 50 detected", true, true, "ps2-50", MachineKind::ps2_50},
    {0xFC, 0x05, " PS 2 Model 60 detected", true, true, "ps2-60", MachineKind::ps2_60},
    {0xF8, -1, " PS 2 Model 80 detected", true, true, "ps2-80", MachineKind::ps2_80},
    {0xF9, -1, " PC-Convertible detected", false, false, "convertible", MachineKind::convertible},
};

// The class of a model byte and submodel byte; null when the table has none.
constexpr const MachineClass* machine_class(uint8_t model, uint8_t submodel) {
  for (const MachineClass& k : kMachineClasses)
    if (k.model == model && (k.submodel < 0 || k.submodel == submodel)) return &k;
  return nullptr;
}

// Whether the table has a class of this model byte, of any submodel.
constexpr bool known_model(uint8_t model) {
  for (const MachineClass& k : kMachineClasses)
    if (k.model == model) return true;
  return false;
}

// The class --machine gives for kind.
constexpr const MachineClass& machine_class(MachineKind kind) {
  for (const MachineClass& k : kMachineClasses)
    if (k.name != nullptr && k.kind == kind) return k;
  return kMachineClasses[0];  // every kind has its named class
}

}  // namespace gm::machine
