/*
 * Checks what the machine's power-on leaves behind: the fixed-disk vectors 41h and 46h, the report
 * of drive types and geometry, and the system configuration table. Most tests prepare CMOS bytes,
 * a ROM image or both in a config and build a Rig; the power-on has run by the time the Rig
 * exists, so they only read the results. The user-type and restart tests run it a second time,
 * after changing the setup or the CMOS. A drive without a table entry is expected to get a vector
 * to a block of zeros.
 */
#include <gtest/gtest.h>

#include "machine/disk_entry.h"
#include "machine/fake_front.h"
#include "machine/rom.h"
#include "machine/run_end.h"

namespace gm::test {
namespace {

using machine::FarPtr;
using machine::PcConfig;

// Sums registers 10h to 2Dh and stores the result high byte first in 2Eh and 2Fh. It has to run
// after the last change to that range, and the vector must hold at least 30h bytes.
void fix_checksum(std::vector<uint8_t>& b) {
  unsigned sum = 0;
  for (std::size_t r = 0x10; r <= 0x2D; ++r) sum += b[r];
  b[0x2E] = static_cast<uint8_t>(sum >> 8);
  b[0x2F] = static_cast<uint8_t>(sum & 0xFF);
}

// Builds a config whose CMOS names the two drive types. The high half of reg12 is drive 0 and the
// low half drive 1, so 53h means types 5 and 3. A half of Fh sends the reader on to reg19 for
// drive 0 or reg1a for drive 1: F0h with 47 in reg19 is type 47.
PcConfig with_types(uint8_t reg12, uint8_t reg19 = 0, uint8_t reg1a = 0) {
  std::vector<uint8_t> b = machine::default_cmos_contents();
  b[0x12] = reg12;
  b[0x19] = reg19;
  b[0x1A] = reg1a;
  // Comes after the three writes, since all of them lie in the summed range.
  fix_checksum(b);
  PcConfig config;
  config.cmos = machine::make_memory_cmos(b);
  return config;
}

// Tells whether the 16 bytes of a disk entry at p are all zero, read through peekb as a program
// would see them.
bool block_is_zero(const machine::EmulatedPc& pc, FarPtr p) {
  for (uint16_t i = 0; i < machine::kDiskEntryBytes; ++i)
    if (pc.peekb(p.seg, static_cast<uint16_t>(p.off + i)) != 0) return false;
  return true;
}

// Gives the address of a type's entry in the built-in ROM, whose table starts at F000:E401.
// Entries are 16 bytes and types count from 1, so type 2 is at E411h; type 0 has no entry.
FarPtr entry_of(int type) { return FarPtr{0xF000, machine::disk_entry_offset(0xE401, type)}; }

TEST(PowerOn, VectorsPointAtTheTableEntriesOfTheCmosTypes) {
  // An extended number is looked up like a short one, so 15 finds its ROM entry. Type 48 is still
  // reported as the drive's type although it has no entry to point at.
  struct Case {
    const char* what;
    uint8_t reg12, reg19, reg1a;
    int type0, type1;
    bool entry0, entry1;  // true: the vector points at that type's ROM entry
  } cases[] = {
      {"default: type 2, none", 0x20, 0, 0, 2, 0, true, false},
      {"types 5 and 3", 0x53, 0, 0, 5, 3, true, true},
      {"both none", 0x00, 0, 0, 0, 0, false, false},
      // the built-in BIOS's user-definable type: a block of its CMOS bytes, zero here
      {"extended 47 for drive 0", 0xF0, 47, 0, 47, 0, false, false},
      {"extended 15 for drive 1", 0x2F, 0, 15, 2, 15, true, true},
      {"extended 0 for drive 1", 0x0F, 0, 0, 0, 0, false, false},
      {"beyond the table", 0xF0, 48, 0, 48, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(with_types(c.reg12, c.reg19, c.reg1a));
    const machine::PowerOnReport& r = rig.pc.last_power_on();
    EXPECT_TRUE(r.checksum_ok);
    EXPECT_EQ(r.drive_type[0], c.type0);
    EXPECT_EQ(r.drive_type[1], c.type1);
    FarPtr v0 = rig.pc.get_vector(0x41), v1 = rig.pc.get_vector(0x46);
    if (c.entry0)
      EXPECT_EQ(v0, entry_of(c.type0));
    else
      EXPECT_TRUE(block_is_zero(rig.pc, v0)) << std::hex << v0.seg << ":" << v0.off;
    if (c.entry1)
      EXPECT_EQ(v1, entry_of(c.type1));
    else
      EXPECT_TRUE(block_is_zero(rig.pc, v1)) << std::hex << v1.seg << ":" << v1.off;
    // Even a drive of type 0 gets a real address, so a program that follows the vector finds zeros
    // rather than the interrupt table at 0000:0000.
    EXPECT_FALSE(v0.null());
    EXPECT_FALSE(v1.null());
  }
}

TEST(PowerOn, ReportsTheGeometryBehindTheVectors) {
  // 29h gives drive 0 type 2 and drive 1 type 9.
  Rig rig(with_types(0x29));
  const machine::PowerOnReport& r = rig.pc.last_power_on();
  EXPECT_EQ(r.geometry[0].cyls, 615);
  EXPECT_EQ(r.geometry[0].heads, 4);
  EXPECT_EQ(r.geometry[0].wpc, 300);
  EXPECT_EQ(r.geometry[0].lzone, 615);
  EXPECT_EQ(r.geometry[0].spt, 17);
  EXPECT_EQ(r.geometry[1].cyls, 900);
  EXPECT_EQ(r.geometry[1].heads, 15);
  // The field is signed, so the word FFFFh in the entry is reported as -1.
  EXPECT_EQ(r.geometry[1].wpc, -1);
}

TEST(PowerOn, NoticesABadChecksum) {
  std::vector<uint8_t> b = machine::default_cmos_contents();
  b[0x12] = 0x30;  // changed without a new checksum
  PcConfig config;
  config.cmos = machine::make_memory_cmos(b);
  Rig rig(std::move(config));
  EXPECT_FALSE(rig.pc.last_power_on().checksum_ok);
  // The bad sum is only reported: the new type 3 is still used for the vector.
  EXPECT_EQ(rig.pc.get_vector(0x41), entry_of(3));
}

TEST(PowerOn, FindsTheTableOfAForeignRom) {
  // A ROM whose type 1 is not 306/4/17: the 615/4/17 entry is type 2.
  std::vector<uint8_t> rom(0x10000, 0xFF);
  const uint16_t t1 = 0x9000;
  // Writes one entry into the image. The image is 64 KiB and so starts at F000:0000, which makes
  // an offset in the segment an index in the vector too.
  auto put = [&](int type, int16_t cyls, uint8_t heads, uint8_t spt, uint8_t control) {
    machine::DiskEntry e;
    e.cyls = cyls;
    e.heads = heads;
    e.spt = spt;
    e.control = control;
    const auto bytes = machine::encode_disk_entry(e);
    std::copy(bytes.begin(), bytes.end(), rom.begin() + machine::disk_entry_offset(t1, type));
  };
  put(1, 0x10, 2, 26, 0);
  put(2, 615, 4, 17, 0);
  put(3, 0, 0, 0, 0xFF);  // entry 3 ends the table
  // 12h asks for type 1 on drive 0 and type 2 on drive 1. Their vectors must come out as 9000h and
  // 9010h, which works only if the table's start is placed one entry before the 615/4/17 one.
  PcConfig config = with_types(0x12);
  config.system_rom = rom;
  Rig rig(std::move(config));
  EXPECT_EQ(rig.pc.get_vector(0x41), (FarPtr{0xF000, static_cast<uint16_t>(t1)}));
  EXPECT_EQ(rig.pc.get_vector(0x46), (FarPtr{0xF000, machine::disk_entry_offset(t1, 2)}));

  // No table at all: both drives get the zero block.
  PcConfig bare = with_types(0x22);
  bare.system_rom = std::vector<uint8_t>(0x10000, 0xFF);
  Rig none(std::move(bare));
  EXPECT_TRUE(block_is_zero(none.pc, none.pc.get_vector(0x41)));
  EXPECT_EQ(none.pc.last_power_on().geometry[0].cyls, 0);
}

// The user-definable type's block is built from the CMOS bytes where the BIOS's setup keeps
// them: by the family's number and places when the machine is told them, else an empty entry
// above type 15 (type 47 of the built-in BIOS) from 1Bh-23h and 24h-2Ch.
TEST(PowerOn, BuildsTheUserTypeFromTheFamilysPlaceInCmos) {
  using machine::UserLayout;
  using machine::UserTypePlace;
  using machine::UserTypeSetup;
  // With a control byte a block takes 9 bytes, so the one at 1Bh ends at 23h and the next starts
  // at 24h.
  const UserTypeSetup ami{47,
                          {UserTypePlace{0x1B, UserLayout::with_control},
                           UserTypePlace{0x24, UserLayout::with_control}}};
  // Drive 1 has no place here, so even with type 49 its geometry must stay empty.
  const UserTypeSetup award{49, {UserTypePlace{0x26, UserLayout::without_control}, std::nullopt}};
  struct Case {
    const char* what;
    UserTypeSetup setup;
    uint8_t reg12, reg19, reg1a;
    machine::PowerOnReport::Geometry drive0, drive1;
  } cases[] = {
      {"not told: an empty extended entry",
       UserTypeSetup{},
       0xFF,
       47,
       47,
       {577, 7, 300, 576, 26},
       {900, 15, -1, 900, 17}},
      {"AMI", ami, 0xFF, 47, 47, {577, 7, 300, 576, 26}, {900, 15, -1, 900, 17}},
      {"Award 4.5x: type 49 from 26h-2Dh, drive 1's place not known",
       award,
       0xFF,
       49,
       49,
       {1000, 12, 0, 999, 63},
       {}},
      {"Award 4.5x: the empty entry 47 is no user type there", award, 0xFF, 47, 47, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The checksum is set here, before the blocks are written below, and is not renewed; this test
    // does not look at checksum_ok.
    PcConfig config = with_types(c.reg12, c.reg19, c.reg1a);
    // Words are low byte first: 41h 02h is 0241h = 577 cylinders, 2Ch 01h is 300 and 40h 02h is
    // 576. The 00h between the last two is the control byte.
    const uint8_t drive0[] = {0x41, 0x02, 7, 0x2C, 0x01, 0x00, 0x40, 0x02, 26};   // 1Bh-23h
    const uint8_t drive1[] = {0x84, 0x03, 15, 0xFF, 0xFF, 0x08, 0x84, 0x03, 17};  // 24h-2Ch
    // Without a control byte the landing zone follows the write precompensation directly: E7h 03h
    // is 999, then 63 sectors.
    const uint8_t award0[] = {0xE8, 0x03, 12, 0x00, 0x00, 0xE7, 0x03, 63};        // 26h-2Dh
    for (std::size_t i = 0; i < 9; ++i) config.cmos->write(0x1B + i, drive0[i]);
    for (std::size_t i = 0; i < 9; ++i) config.cmos->write(0x24 + i, drive1[i]);
    // These 8 bytes overlap the block just written from 24h, so they have to go in last.
    if (c.setup == award)
      for (std::size_t i = 0; i < 8; ++i) config.cmos->write(0x26 + i, award0[i]);
    Rig rig(std::move(config));
    rig.pc.set_user_types(c.setup);  // as the host tells it; the power-on runs again
    // Taken after set_user_types, so that it shows the second power-on.
    const machine::PowerOnReport& r = rig.pc.last_power_on();
    for (int d = 0; d < 2; ++d) {
      SCOPED_TRACE(d);
      const machine::PowerOnReport::Geometry& want = d == 0 ? c.drive0 : c.drive1;
      const machine::PowerOnReport::Geometry& got = r.geometry[d];
      EXPECT_EQ(got.cyls, want.cyls);
      EXPECT_EQ(got.heads, want.heads);
      EXPECT_EQ(got.wpc, want.wpc);
      EXPECT_EQ(got.lzone, want.lzone);
      EXPECT_EQ(got.spt, want.spt);
    }
  }
}

TEST(Restart, RerunsThePowerOnCheckAndEndsTheRun) {
  Rig rig;
  // Port 70h selects the register and 71h writes it. Drive 0 becomes type 3 and the checksum is
  // left as it was, which is why the report below calls it bad.
  rig.pc.outportb(0x70, 0x12);
  rig.pc.outportb(0x71, 0x30);
  // Spoils the vector, so finding type 3's entry there afterwards proves that the restart set it
  // again.
  rig.pc.set_vector(0x41, FarPtr{0x1234, 0x5678});
  try {
    rig.pc.restart();
    // Both calls leave by throwing RunEnd; without this line a plain return would go unnoticed.
    FAIL() << "restart returned";
  } catch (const machine::RunEnd& end) {
    EXPECT_EQ(end.reason, machine::EndReason::restart);
  }
  // The machine outlives the exception and can still be asked for its state, or even be ended
  // again.
  EXPECT_EQ(rig.pc.restarts(), 1);
  EXPECT_EQ(rig.pc.last_power_on().drive_type[0], 3);
  EXPECT_FALSE(rig.pc.last_power_on().checksum_ok);
  EXPECT_EQ(rig.pc.get_vector(0x41), entry_of(3));

  try {
    rig.pc.terminate(7);
    FAIL() << "terminate returned";
  } catch (const machine::RunEnd& end) {
    EXPECT_EQ(end.reason, machine::EndReason::terminated);
    EXPECT_EQ(end.status, 7);
  }
}

// Each machine answers with its model bytes, and the AT classes have the AT's CMOS.
TEST(SystemConfig, MachineOptionAnswersWithItsOwnTable) {
  struct Case {
    const char* name;
    uint8_t model, submodel;
    bool at_cmos;
  } cases[] = {
      {"pc", 0xFF, 0x00, false},    {"xt", 0xFE, 0x00, false},
      {"pcjr", 0xFD, 0x00, false},  {"at", 0xFC, 0x01, true},
      {"xt286", 0xFC, 0x02, true},  {"ps2-30", 0xFA, 0x00, true},
      {"ps2-50", 0xFC, 0x04, true}, {"ps2-60", 0xFC, 0x05, true},
      {"ps2-80", 0xF8, 0x00, true}, {"convertible", 0xF9, 0x00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<machine::MachineKind> kind = machine::parse_machine_kind(c.name);
    ASSERT_TRUE(kind);
    PcConfig config;
    config.machine = kind;
    // With no table in the ROM, the answer has to come from the chosen machine kind.
    config.system_rom = std::vector<uint8_t>(0x10000, 0xFF);  // a ROM without the service
    Rig rig(std::move(config));
    FarPtr t;
    ASSERT_TRUE(rig.pc.system_config(t));
    // The table made for the program lies in conventional memory, below 640 KiB.
    EXPECT_LT(t.linear(), 0xA0000u);
    // The first word is the count of bytes that follow it, so the model byte is at offset 2 and
    // the submodel at 3.
    EXPECT_EQ(rig.pc.peekw(t.seg, t.off), 0x0008);
    EXPECT_EQ(rig.pc.peekb(t.seg, static_cast<uint16_t>(t.off + 2)), c.model);
    EXPECT_EQ(rig.pc.peekb(t.seg, static_cast<uint16_t>(t.off + 3)), c.submodel);
    EXPECT_EQ(rig.pc.cmos().size() != 0, c.at_cmos);
  }
  // Names must match in full: "ps2" only begins a known name and is refused.
  for (const char* bad : {"", "ps2", "at286", "ps2-70"})
    EXPECT_FALSE(machine::parse_machine_kind(bad)) << bad;
}

// Without --machine the ROM's model byte decides: the machines of the classes that are no ATs
// (both model bytes of the XT among them) have no AT CMOS; a model byte of no class is taken
// for an AT's.
TEST(SystemConfig, TheRomsModelByteSaysWhetherThereIsAtCmos) {
  const struct {
    uint8_t model;
    bool at_cmos;
  } cases[] = {{0xFF, false}, {0xFE, false}, {0xFB, false}, {0xFD, false}, {0xF9, false},
               {0xFC, true},  {0xFA, true},  {0xF8, true},  {0xF5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.model));
    PcConfig config;
    config.system_rom = std::vector<uint8_t>(0x10000, 0xFF);  // no configuration service
    // The model byte is at F000:FFFE, which in a 64 KiB image is index FFFEh. No machine kind is
    // set in the config, so this byte alone decides.
    config.system_rom[0xFFFE] = c.model;
    Rig rig(std::move(config));
    EXPECT_EQ(rig.pc.cmos().size() != 0, c.at_cmos);
    EXPECT_EQ(rig.pc.last_power_on().cmos_present, c.at_cmos);
  }
}

TEST(SystemConfig, RomWithoutTheTableHasNoService) {
  PcConfig config;
  config.system_rom = std::vector<uint8_t>(0x10000, 0xFF);
  // The two bytes read as the word 0010h, not the length 0008h that the tables above begin with.
  // As no machine kind is set either, the service must report failure.
  config.system_rom[0xE6F5] = 0x10;  // some other word at E6F5
  config.system_rom[0xE6F6] = 0x00;
  Rig rig(std::move(config));
  FarPtr t{0x1111, 0x2222};
  EXPECT_FALSE(rig.pc.system_config(t));
}

}  // namespace
}  // namespace gm::test
