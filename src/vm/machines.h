// The AT-class machines of each emulator that the readers know: the BIOS files each loads, the
// name and size of its CMOS file, and what a new VM of that machine has (memory, diskettes,
// display) for a fresh CMOS setup. Every fact is taken from the emulator's own source, named
// at the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/cmos_setup.h"
#include "vm/vm.h"

namespace gm::vm {

struct BiosChoice {
  std::string_view name;  // the emulator's name of this BIOS ("" where the machine has one)
  // The ROM files as the emulator names them below its ROM folder; a pair is even, then odd.
  std::array<std::string_view, 2> files;
};

struct MachineEntry {
  Emulator emulator;
  std::string_view name;  // 86Box machine, PCem model, MAME driver
  // 86Box: the section of the configuration that holds the BIOS choice (the machine device's
  // name); empty where the machine offers none.
  std::string_view section;
  std::span<const BiosChoice> bioses;  // the first is the default
  // PCem: the CMOS file's name after "<config>."; MAME: the clock's file in nvram/<driver>/.
  // 86Box names it after the BIOS (or, without a choice, the machine).
  std::string_view cmos_name;
  std::size_t cmos_size;
  uint8_t fill;             // what a new CMOS file of this machine starts from
  std::string_view parent;  // MAME: the driver whose ROM folder is searched next
  // A new VM of this machine: total memory in KiB, diskettes, display, AMI extended setup.
  unsigned ram_kib;
  machine::DisketteType drive_a, drive_b;
  machine::DisplayKind display;
  bool ami_extended;
  // The RAM between 640 KiB and 1 MiB appears above 1 MiB (the IBM machines' remapping); MAME
  // counts no RAM there at all, which comes to the same.
  bool remaps_top;
};

// The known machines of an emulator.
std::span<const MachineEntry> machines_of(Emulator e);
const MachineEntry* find_machine(Emulator e, std::string_view name);

// The CMOS setup of a new VM of the machine (size, diskettes, memory, display), dated t.
machine::CmosSetup machine_setup(const MachineEntry& m, const machine::ClockTime& t = {});

// Base and extended memory of total_kib of RAM, as an AT's POST counts them: up to 640 KiB
// base, the rest above 1 MiB; the 384 KiB below 1 MiB are the adapters' and the BIOS's, lost
// unless the machine remaps_top.
void split_memory(unsigned total_kib, bool remaps_top, machine::CmosSetup& setup);

// The names of the known machines of e, comma-separated, for messages.
std::string machine_names(Emulator e);

// The CMOS file of machine m with the BIOS called bios (empty: the default), as the emulator
// names it below its folder: 86Box "nvr/<BIOS or machine>.nvr", PCem "nvr/<config>.<name>",
// MAME "nvram/<driver>[_<n>]/<tag>".
std::string cmos_file_name(const MachineEntry& m, std::string_view bios, std::string_view config);

// The emulator a user names: 86box, pcem, bochs or mame, in any case.
std::optional<Emulator> emulator_named(std::string_view name);

// A new CMOS setup for "EMULATOR[:MACHINE]" (the first machine of the emulator's table when
// none is named), dated t, and the file it goes into as that emulator names it ("" for Bochs,
// whose bochsrc names it). Null with why in error when the emulator or machine is unknown.
struct NewSetup {
  machine::CmosSetup setup;
  std::string file;
  Emulator emulator = Emulator::Box86;
  bool remaps_top = false;  // as MachineEntry's, for memory given anew
};
std::optional<NewSetup> setup_for(std::string_view target, const machine::ClockTime& t,
                                  std::string& error);

}  // namespace gm::vm
