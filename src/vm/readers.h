// What the four readers have in common once they know the machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vm/machines.h"
#include "vm/vm.h"

namespace gm::vm {

// The line that names a machine the tables do not know, with those they do.
std::string unknown_machine(Emulator e, std::string_view name);

// The BIOS of m called name (the default for an empty name), or null.
const BiosChoice* find_bios(const MachineEntry& m, std::string_view name);
// The names of m's BIOSes, comma-separated.
std::string bios_names(const MachineEntry& m);
// The one or two files of a BIOS.
std::vector<std::string_view> bios_file_list(const BiosChoice& b);

// The display kind of a video card named as the emulators name them: a CGA's is colour, an
// MDA's or a Hercules' (InColor too) monochrome, every other card's EGA/VGA.
machine::DisplayKind display_of(std::string_view card);

// 86Box's name of a fixed disk's bus in hdd_NN_parameters (mfm, xta, esdi, ide, scsi); ide
// for a controller it has no bus of.
std::string_view box86_bus(Controller c);

// The last step of every reader: the warning when a process holds the VM's files open (an
// emulator running on it, which writes its CMOS file back when it exits).
void finish(Vm& vm);

}  // namespace gm::vm
