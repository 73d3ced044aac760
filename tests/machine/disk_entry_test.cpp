// The 16-byte fixed-disk parameter entry: its fields stand where the PC/AT puts them, and a
// decoded entry encodes back to the same bytes.
#include "machine/disk_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace gm::machine {
namespace {

TEST(DiskEntry, FieldsStandAtTheirPcAtOffsets) {
  DiskEntry e;
  e.cyls = 1224;  // 04C8h
  e.heads = 15;
  e.rwc = 0x0102;
  e.wpc = -1;
  e.ecc_burst = 11;
  e.control = 0x08;
  e.timeouts[0] = 1;
  e.timeouts[1] = 2;
  e.timeouts[2] = 3;
  e.lzone = 1223;  // 04C7h
  e.spt = 17;
  e.reserved = 0x5A;
  const std::array<uint8_t, 16> bytes = {0xC8, 0x04, 15, 0x02, 0x01, 0xFF, 0xFF, 11,
                                         0x08, 1,    2,  3,    0xC7, 0x04, 17,   0x5A};
  EXPECT_EQ(encode_disk_entry(e), bytes);

  const DiskEntry back = decode_disk_entry(bytes);
  EXPECT_EQ(encode_disk_entry(back), bytes);
  EXPECT_EQ(back.wpc, -1);
  EXPECT_EQ(back.cyls, 1224);
  EXPECT_EQ(back.spt, 17);
}

TEST(DiskEntry, TypesFollowEachOtherFromTypeOne) {
  EXPECT_EQ(disk_entry_offset(0xE401, 1), 0xE401);
  EXPECT_EQ(disk_entry_offset(0xE401, 47), 0xE401 + 46 * 16);
  EXPECT_EQ(kLastDiskEntry + kDiskEntryBytes, 0x10000u);
}

}  // namespace
}  // namespace gm::machine
