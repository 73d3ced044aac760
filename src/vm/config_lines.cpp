#include "vm/config_lines.h"

#include <cstdio>

namespace gm::vm {
namespace {

// 86Box's names of the buses in hdd_NN_parameters (hdd_bus_to_string).
const char* box86_bus(Controller c) {
  switch (c) {
    case Controller::Mfm:
      return "mfm";
    case Controller::Esdi:
      return "esdi";
    case Controller::Xta:
      return "xta";
    case Controller::Scsi:
      return "scsi";
    case Controller::Ide:
    case Controller::None:
      break;
  }
  return "ide";
}

}  // namespace

ConfigLines config_lines(const Geometry& g, int wpc, Controller c, const std::string& image) {
  ConfigLines l;
  char line[160];
  // 86Box reads the five fields with "%u, %u, %u, %i, %s" (load_hard_disks) and writes them so.
  std::snprintf(line, sizeof line, "hdd_01_parameters = %u, %u, %u, %d, %s", g.sectors, g.heads,
                g.cylinders, wpc < 0 ? 0 : wpc, box86_bus(c));
  l.box86 = line;
  std::snprintf(line, sizeof line, "hdc_sectors = %u", g.sectors);
  l.pcem.emplace_back(line);
  std::snprintf(line, sizeof line, "hdc_heads = %u", g.heads);
  l.pcem.emplace_back(line);
  std::snprintf(line, sizeof line, "hdc_cylinders = %u", g.cylinders);
  l.pcem.emplace_back(line);
  std::snprintf(line, sizeof line, ", mode=flat, cylinders=%u, heads=%u, spt=%u", g.cylinders,
                g.heads, g.sectors);
  l.bochs = "ata0-master: type=disk, path=\"";
  l.bochs.append(image.empty() ? "disk.img" : image).append("\"").append(line);
  std::snprintf(line, sizeof line, "chdman createhd -o disk.chd -chs %u,%u,%u", g.cylinders,
                g.heads, g.sectors);
  l.chdman = line;
  l.raw_bytes = uint64_t{g.cylinders} * g.heads * g.sectors * 512;
  return l;
}

}  // namespace gm::vm
