// A machine's config from the options: the ROM images and the CMOS image they name.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "machine/emulated_pc.h"

namespace gm::runner {

struct ConfigResult {
  machine::PcConfig config;
  std::string error;                      // one line naming the option and file; non-empty: refused
  std::vector<std::string> rom_warnings;  // the system ROM does not look like a BIOS; used
  std::vector<std::string> warnings;      // about the CMOS image; the run goes on
  std::vector<std::string> notices;       // what was done for the run (an image created)
};
// Reads the ROM images of pc and opens the CMOS image of image. The CMOS image is opened last,
// so that a refused ROM leaves no new file behind.
ConfigResult build_config(const cli::PcOptions& pc, const cli::CmosOptions& image);

// Tells the machine, installed as the current one, its BIOS's user type by the family the
// program recognises in the ROM (as a real BIOS knows its own); its power-on check runs again.
void know_bios_family(machine::EmulatedPc& pc);

}  // namespace gm::runner
