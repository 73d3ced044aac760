// What a user may choose of a new CMOS setup over what the emulator's machine has: the
// diskette drives, the memory and the display; and the file a new setup goes into in a VM's
// folder.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "machine/cmos_setup.h"
#include "machine/result.h"
#include "vm/machines.h"

namespace gm::vm {

struct SetupChoices {
  std::optional<std::array<machine::DisketteType, 2>> diskettes;  // A and B
  std::optional<unsigned> memory_kib;                             // all the RAM
  std::optional<machine::DisplayKind> display;
  // Whether any of them is chosen.
  [[nodiscard]] bool any() const { return diskettes || memory_kib || display; }
};

// "1.44m", "1.2m,360k", "none": drives A and B (B none when left out), each none, 360k, 1.2m,
// 720k or 1.44m in any case. Returns why not, naming the word.
std::string parse_diskettes(std::string_view text, std::array<machine::DisketteType, 2>& drives);
// "1664k", "4m" or "640" (KiB): all the RAM, 64 KiB to 64 MiB. Returns why not.
std::string parse_memory(std::string_view text, unsigned& kib);
// ega, vga, cga, cga40 or mono, in any case. Returns why not.
std::string parse_display(std::string_view text, machine::DisplayKind& display);

// The choices made in a new setup.
void apply_choices(const SetupChoices& choices, NewSetup& setup);

// The path a new setup goes into in the VM folder dir, as the emulator names it there: 86Box
// and MAME by their names for the machine's file (folders on the way may be missing); PCem after
// the one configuration in dir/configs (or dir); none for Bochs, whose bochsrc names the file,
// or for PCem with no configuration or several: then why.
machine::Result<std::string> setup_path_in(const std::string& dir, const NewSetup& setup);

}  // namespace gm::vm
