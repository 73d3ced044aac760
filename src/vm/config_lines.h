// The lines each emulator's configuration takes for a fixed disk of a geometry, as the user
// puts them there (GEOMATCH never edits a configuration).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/vm.h"

namespace gm::vm {

struct ConfigLines {
  std::string box86;  // [Hard disks] hdd_01_parameters = spt, heads, cylinders, wpc, bus
  std::vector<std::string> pcem;  // hdc_sectors, hdc_heads, hdc_cylinders
  std::string bochs;              // ata0-master: type=disk, path=..., cylinders=, heads=, spt=
  std::string chdman;             // the command that makes MAME's blank disk of the geometry
  uint64_t raw_bytes = 0;         // the size of a raw image of the geometry
};

// For a disk of geometry g, its write precompensation cylinder (-1: none, written as 0), on a
// controller of class c (86Box's bus: mfm, esdi, xta, scsi, otherwise ide); image is the
// path the Bochs line names ("disk.img" when empty).
ConfigLines config_lines(const Geometry& g, int wpc, Controller c, const std::string& image = {});

}  // namespace gm::vm
