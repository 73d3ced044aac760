// The geometry a disk's partitions were made with, and what each emulator makes of a drive
// type on that disk.
#include "vm/disk_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gm::test {
namespace {

using vm::Emulator;
using vm::Geometry;
using vm::PartitionGeometry;

// A partition from sector start, count sectors long, its CHS end written for heads and spt
// (cylinder 1023 where the end lies beyond it, as partitioning programs write it). Partitions
// end at the end of a cylinder, so their end's head is the last.
struct Part {
  uint32_t start, count, heads, spt;
  // 80h marks an active partition. A case sets another value to get an entry that no partition
  // table would hold.
  uint8_t boot = 0x80;
};

// Takes at most four parts: the entries start at offset 446 and are 16 bytes each, so a fifth
// would begin at 510 and overwrite the signature.
std::vector<uint8_t> first_sector(const std::vector<Part>& parts) {
  std::vector<uint8_t> s(512, 0);
  s[510] = 0x55;
  s[511] = 0xAA;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    uint8_t* e = &s[446 + 16 * i];
    // Last sector of the partition, counted from 0. For start 17 and count 663 on 4 heads and 17
    // sectors it is 679, which gives cylinder 679 / 68 = 9, head 39 % 4 = 3 and sector 16 + 1 =
    // 17, sectors being counted from 1 within a track.
    const uint32_t last = p.start + p.count - 1;
    uint32_t cyl = last / (p.heads * p.spt);
    uint32_t head = last / p.spt % p.heads, sector = last % p.spt + 1;
    // An entry has ten bits for the cylinder, so 1023 is the highest it can hold.
    if (cyl > 1023) {
      cyl = 1023;
      head = p.heads - 1;
      sector = p.spt;
    }
    // Bytes 1 to 3, the start as cylinder/head/sector, stay zero; the entry tells its heads and
    // sectors through its end alone.
    e[0] = p.boot;
    e[4] = 0x06;
    e[5] = static_cast<uint8_t>(head);
    // The top two bits of the cylinder share a byte with the sector. Cylinder 614 with sector 17
    // gives 91h here and 66h in the next byte.
    e[6] = static_cast<uint8_t>(sector | ((cyl >> 2) & 0xC0));
    e[7] = static_cast<uint8_t>(cyl);
    // Start and count are stored with the low byte first, whatever the byte order of the host.
    for (int b = 0; b < 4; ++b) {
      e[8 + b] = static_cast<uint8_t>(p.start >> (8 * b));
      e[12 + b] = static_cast<uint8_t>(p.count >> (8 * b));
    }
  }
  return s;
}

TEST(PartitionGeometry, HeadsAndSectorsFromTheEndsOrWhyNot) {
  struct Case {
    const char* name;
    std::vector<uint8_t> sector;
    std::optional<PartitionGeometry> geometry;
    std::string why;
    // Counted from 1 in table order, and 0 when no partition could be read. It is also set where
    // the geometry stays unknown, as for a partition beyond cylinder 1023.
    int last_partition;
  };
  std::vector<uint8_t> unsigned_sector = first_sector({{17, 615 * 4 * 17 - 17, 4, 17}});
  unsigned_sector[511] = 0;
  std::vector<uint8_t> wrong_end = first_sector({{17, 663, 4, 17}});
  wrong_end[446 + 5] = 2;  // the end head of entry 1, 3 for that partition
  const Case cases[] = {
      {"one partition of a 615/4/17 disk", first_sector({{17, 615 * 4 * 17 - 17, 4, 17}}),
       PartitionGeometry{4, 17}, "", 1},
      {"two partitions, the second ending last",
       first_sector({{63, 1953, 16, 63}, {2016, 8064, 16, 63}}), PartitionGeometry{16, 63}, "", 2},
      {"a partition beyond cylinder 1023 beside one that tells",
       first_sector({{63, 1953, 16, 63}, {2016, 2000000, 16, 63}}), PartitionGeometry{16, 63}, "",
       2},
      {"only beyond cylinder 1023", first_sector({{63, 2000000, 16, 63}}), std::nullopt,
       "the partitions end beyond cylinder 1023", 1},
      {"partitions of two geometries", first_sector({{63, 1953, 16, 63}, {2040, 680, 4, 17}}),
       std::nullopt, "its partitions disagree on the heads and sectors per track", 2},
      {"an end that is not the partition's last sector", wrong_end, std::nullopt,
       "partition 1 ends at a cylinder/head/sector that is not its last sector", 1},
      {"no signature", unsigned_sector, std::nullopt, "the first sector holds no partition table",
       0},
      {"a boot flag of neither 0 nor 80h (a boot sector's code)",
       first_sector({{63, 1000, 16, 63, 0x33}}), std::nullopt,
       "the first sector holds no partition table", 0},
      {"no partition", first_sector({}), std::nullopt, "the partition table is empty", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const vm::PartitionsRead r = vm::partition_geometry(c.sector);
    EXPECT_EQ(r.geometry, c.geometry);
    EXPECT_EQ(r.why, c.why);
    EXPECT_EQ(r.last_partition, c.last_partition);
  }
}

// The entry first in the table lies last on the disk: it ends at 5000 + 100 - 1 = 5099, the second
// at 1062. Taking the last entry of the table would give the wrong partition.
TEST(PartitionGeometry, TheLastSectorIsThatOfThePartitionEndingLast) {
  const vm::PartitionsRead r =
      vm::partition_geometry(first_sector({{5000, 100, 16, 63}, {63, 1000, 16, 63}}));
  EXPECT_EQ(r.last_partition, 1);
  EXPECT_EQ(r.last_sector, 5099u);
}

TEST(DiskFit, WhatEachEmulatorMakesOfATypeOnTheDisk) {
  constexpr PartitionGeometry k16x63{16, 63}, k6x17{6, 17}, k4x17{4, 17};
  struct Case {
    const char* name;
    // In order: the type's number, heads and sectors per track, the image's geometry, the
    // partitions' geometry and the emulator. The last three may be absent, and a check that needs
    // an absent one adds no line, except that with no emulator named Bochs's rule is applied.
    vm::DiskFit fit;
    std::vector<std::string> words;
  };
  // Two independent checks meet in these cases: the type against the image, which is Bochs's
  // concern, and the type against the partitions, which holds for the other emulators too. When
  // both fail, the line on Bochs comes first.
  const Case cases[] = {
      {"Bochs, heads differ",
       {2, 4, 17, Geometry{615, 6, 17}, k6x17, Emulator::Bochs},
       {"Bochs will refuse: type 2 has 4 heads, the image has 6",
        "the partitions were made with 6 heads: this type reads them at the wrong sectors"}},
      {"Bochs, sectors per track differ, no partitions",
       {2, 4, 17, Geometry{100, 4, 63}, std::nullopt, Emulator::Bochs},
       {"Bochs will refuse: type 2 has 17 sectors per track, the image has 63"}},
      {"Bochs, both differ",
       {8, 5, 17, Geometry{1000, 16, 63}, std::nullopt, Emulator::Bochs},
       {"Bochs will refuse: type 8 has 5 heads and 17 sectors per track, the image has 16 and "
        "63"}},
      {"Bochs lets a type of one head pass",
       {9, 1, 17, Geometry{615, 4, 17}, std::nullopt, Emulator::Bochs},
       {"Bochs lets type 9's 1 head pass but addresses the image with its 4 heads: this type "
        "reads it at the wrong sectors"}},
      {"Bochs, the type is the drive's",
       {1, 4, 17, Geometry{306, 4, 17}, k4x17, Emulator::Bochs},
       {}},
      {"86Box takes any type; partitions of 16 heads",
       {2, 4, 17, Geometry{615, 4, 17}, k16x63, Emulator::Box86},
       {"the partitions were made with 16 heads and 63 sectors per track: this type reads them "
        "at the wrong sectors"}},
      {"PCem, partitions of another sector count",
       {3, 6, 17, Geometry{615, 6, 26}, PartitionGeometry{6, 26}, Emulator::PCem},
       {"the partitions were made with 26 sectors per track: this type reads them at the wrong "
        "sectors"}},
      {"MAME with a blank disk: any type",
       {2, 4, 17, Geometry{615, 6, 17}, std::nullopt, Emulator::Mame},
       {}},
      {"MAME, the type fits the partitions",
       {2, 4, 17, Geometry{615, 4, 17}, k4x17, Emulator::Mame},
       {}},
      {"no emulator named: Bochs's rule and the partitions'",
       {2, 4, 17, Geometry{615, 6, 17}, k6x17, std::nullopt},
       {"Bochs will refuse: type 2 has 4 heads, the image has 6",
        "the partitions were made with 6 heads: this type reads them at the wrong sectors"}},
      {"no emulator, no disk geometry: the partitions only",
       {47, 16, 63, std::nullopt, k4x17, std::nullopt},
       {"the partitions were made with 4 heads and 17 sectors per track: this type reads them at "
        "the wrong sectors"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole list, so an extra line or another order fails as well; an empty list
    // means the type fits.
    EXPECT_EQ(vm::disk_fit_problems(c.fit), c.words);
  }
}

}  // namespace
}  // namespace gm::test
