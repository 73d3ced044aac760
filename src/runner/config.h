// A machine's config from the options: the ROM images and the CMOS image they name.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "machine/emulated_pc.h"
#include "machine/result.h"

namespace gm::runner {

// A machine's config, and what the files it was built from said.
struct BuiltConfig {
  machine::PcConfig config;
  std::vector<std::string> rom_warnings;  // the system ROM does not look like a BIOS; used
  std::vector<std::string> warnings;      // about the CMOS image; the run goes on
  std::vector<std::string> notices;       // what was done for the run (an image created)
};
// Reads the ROM images of pc and opens the CMOS image of image; refused with the line that
// names the option and file. The CMOS image is opened last, so that a refused ROM leaves no
// new file behind.
machine::Result<BuiltConfig> build_config(const cli::PcOptions& pc, const cli::CmosOptions& image);

// Tells the machine, installed as the current one, its BIOS's user type by the family the
// program recognises in the ROM (as a real BIOS knows its own); its power-on check runs again.
void know_bios_family(machine::EmulatedPc& pc);

}  // namespace gm::runner
