/*
 * Formats one disk geometry as settings text for four emulators, each with its own field order:
 * sectors first for 86Box, cylinders first for Bochs and chdman.
 */
#include "vm/config_lines.h"

#include <cstdio>

#include "vm/readers.h"

namespace gm::vm {

ConfigLines config_lines(const Geometry& g, int wpc, Controller c, const std::string& image) {
  ConfigLines l;
  char line[160];
  // 86Box reads the five fields with "%u, %u, %u, %i, %s" (load_hard_disks) and writes them so.
  const std::string_view bus = box86_bus(c);
  // The bus name is a view, which need not end in a null, so its length is passed as the
  // precision.
  std::snprintf(line, sizeof line, "hdd_01_parameters = %u, %u, %u, %d, %.*s", g.sectors, g.heads,
                g.cylinders, wpc < 0 ? 0 : wpc, static_cast<int>(bus.size()), bus.data());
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
  // Widening the first factor makes the whole product 64-bit: 16383 x 16 x 63 x 512 is
  // 8,455,200,768, more than 32 bits hold.
  l.raw_bytes = uint64_t{g.cylinders} * g.heads * g.sectors * 512;
  return l;
}

}  // namespace gm::vm
