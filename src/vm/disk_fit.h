// What an emulator will make of a drive type on a disk image: the heads and sectors per track
// that the image's partitions were made with, and whether a type reads them where they are.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vm/vm.h"

namespace gm::vm {

// What a disk's first sector says of the geometry its partitions were made with.
struct PartitionsRead {
  bool table = false;  // the sector ends in 55h AAh and its entries' boot flags are 0 or 80h
  std::optional<PartitionGeometry> geometry;
  // Why there is no geometry: no partition table, no partition, every partition ending beyond
  // cylinder 1023, partitions that disagree, an end that is not the partition's last sector.
  std::string why;
  bool beyond_chs = false;   // every partition ends beyond cylinder 1023
  uint64_t last_sector = 0;  // the last sector of the partition that ends last
  int last_partition = 0;    // its number, 1 to 4; 0 when there is none
};
PartitionsRead partition_geometry(std::span<const uint8_t> first_sector);

// A drive type on a disk, as an emulator will take it.
struct DiskFit {
  int type = 0;  // the type's number, for the words
  uint32_t heads = 0, sectors = 0;
  // The disk's geometry as the emulator takes it (its configuration's, or the image's).
  std::optional<Geometry> disk;
  std::optional<PartitionGeometry> partitions;
  // The emulator the disk is used in; none: say what any of them would make of it.
  std::optional<Emulator> emulator;
};

// The lines that say where the type does not fit: Bochs refuses a type whose heads and sectors
// per track are not the drive's own ("Bochs will refuse: type 2 has 4 heads, the image has
// 6"); on partitions made with other heads or sectors per track every emulator reads the
// partitions at the wrong sectors. Empty when the type fits.
std::vector<std::string> disk_fit_problems(const DiskFit& fit);

}  // namespace gm::vm
