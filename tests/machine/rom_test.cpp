/*
 * Reads the built-in ROM both as raw bytes and through the emulated PC of a Rig, then loads image
 * files and checks what the PC finds in them. The built-in image is 64 KB, so an index into it
 * equals the offset in segment F000 and the same numbers serve both ways. The closing tests need
 * no PC: they pass images straight to the checks for a system BIOS and for swapped halves, and
 * join two chips into one image.
 */
#include "machine/rom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <span>
#include <sstream>

#include "machine/disk_entry.h"
#include "machine/fake_front.h"
#include "support/harness.h"

namespace gm::test {
namespace {

using machine::FarPtr;
using machine::PcConfig;

// Low byte first, as the PC stores words: the bytes 00 F0 read as F000h. off + 1 must lie inside
// rom, as nothing checks it here.
uint16_t word(const std::vector<uint8_t>& rom, std::size_t off) {
  return static_cast<uint16_t>(rom[off] | (rom[off + 1] << 8));
}

constexpr uint16_t kType1 = 0xE401;  // where the built-in table starts

// Cuts the entry's bytes out of the image as a fixed-size span for the decoder. The whole entry
// must lie inside rom, since subspan and first do not check their bounds.
machine::DiskEntry entry(const std::vector<uint8_t>& rom, int type) {
  const std::size_t at = machine::disk_entry_offset(kType1, type);
  return machine::decode_disk_entry(
      std::span<const uint8_t>(rom).subspan(at).first<machine::kDiskEntryBytes>());
}

// Every offset of a segment where the 16-byte entry cyls/heads/spt pattern matches.
std::vector<uint32_t> signature_hits(const machine::EmulatedPc& pc, uint16_t seg, uint16_t cyls) {
  std::vector<uint32_t> hits;
  // FFF0 is the last offset where 16 bytes still fit in the segment. The walk goes byte by byte
  // because a table may start at an odd offset, such as E401.
  for (uint32_t off = 0; off <= 0xFFF0; ++off) {
    auto o = static_cast<uint16_t>(off);
    // The cylinder word is at 0, the heads at 2 and the sectors per track at 14; heads and sectors
    // are fixed at 4 and 17, so only the cylinder count is the caller's choice.
    if (pc.peekw(seg, o) == cyls && pc.peekb(seg, static_cast<uint16_t>(o + 2)) == 4 &&
        pc.peekb(seg, static_cast<uint16_t>(o + 14)) == 17)
      hits.push_back(off);
  }
  return hits;
}

TEST(BuiltinRom, DriveTableHoldsTheStandardAtTypes) {
  std::vector<uint8_t> rom = machine::builtin_rom();
  // The offsets used on the image below are only valid for a full 64 KB, so a wrong size stops the
  // test here.
  ASSERT_EQ(rom.size(), 0x10000u);
  std::ifstream tsv(data_file("at-drive-types.tsv"));
  ASSERT_TRUE(tsv) << "at-drive-types.tsv";
  std::string line;
  int rows = 0;
  while (std::getline(tsv, line)) {
    // rfind with position 0 matches at the start of the line only, which drops the heading row.
    if (line.empty() || line[0] == '#' || line.rfind("type", 0) == 0) continue;
    std::istringstream in(line);
    int type, cyls, heads, rwc, wpc, ecc, lzone, spt, reserved;
    std::string control, timeouts;
    in >> type >> cyls >> heads >> rwc >> wpc >> ecc >> control >> timeouts >> lzone >> spt >>
        reserved;
    SCOPED_TRACE(line);
    const machine::DiskEntry e = entry(rom, type);
    // The cast takes the 16 bits as unsigned, so a count above 7FFFh would still equal the
    // positive number from the file.
    EXPECT_EQ(static_cast<uint16_t>(e.cyls), cyls);
    EXPECT_EQ(e.heads, heads);
    EXPECT_EQ(e.rwc, rwc);
    EXPECT_EQ(e.wpc, wpc);
    EXPECT_EQ(e.ecc_burst, ecc);
    EXPECT_EQ(e.control, std::stoi(control, nullptr, 16));
    // The OR is 0 only if all three bytes are; the timeouts column is read just to get past it.
    EXPECT_EQ(e.timeouts[0] | e.timeouts[1] | e.timeouts[2], 0);
    EXPECT_EQ(e.lzone, lzone);
    EXPECT_EQ(e.spt, spt);
    EXPECT_EQ(e.reserved, reserved);
    ++rows;
  }
  // Without this count a file with no data rows would pass, as the loop would compare nothing.
  EXPECT_EQ(rows, 47);
}

TEST(BuiltinRom, EntryAfterType47EndsTheTable) {
  std::vector<uint8_t> rom = machine::builtin_rom();
  // Types 15 and 47 are all zero and so do not end it; entry 48 has a control byte above 20h.
  for (int type : {15, 47}) {
    const std::size_t e = machine::disk_entry_offset(kType1, type);
    EXPECT_TRUE(std::all_of(rom.begin() + static_cast<long>(e),
                            rom.begin() + static_cast<long>(e + machine::kDiskEntryBytes),
                            [](uint8_t b) { return b == 0; }))
        << "type " << type;
  }
  // Entry 48 ends it: a control byte above 20h, or no cylinders with other fields set.
  const machine::DiskEntry e48 = entry(rom, 48);
  // Entry 48 would start at E401 + 47 * 16 = E6F1, four bytes before the configuration table at
  // E6F5, so its later fields are made of that table's bytes. A change to the configuration table
  // can therefore change where the drive table seems to end.
  EXPECT_TRUE(e48.control > 0x20 || (e48.cyls == 0 && (e48.control > 0 || e48.heads > 0 ||
                                                       e48.spt > 0 || e48.lzone > 0)));
  // ... and is itself no type, so the walk counts 47.
  EXPECT_FALSE(e48.heads < 100 && e48.cyls >= 0 && e48.lzone >= 0 && e48.control <= 0x20);
}

TEST(BuiltinRom, ConfigurationDateModelAndResetEntry) {
  std::vector<uint8_t> rom = machine::builtin_rom();
  // The configuration table opens with its length as a word, followed by the model and submodel
  // bytes.
  EXPECT_EQ(word(rom, 0xE6F5), 0x0008);
  EXPECT_EQ(rom[0xE6F7], 0xFC);
  EXPECT_EQ(rom[0xE6F8], 0x01);
  // The end is exclusive: the eight characters lie at FFF5 to FFFC, with the two-digit year from
  // index 6.
  std::string date(rom.begin() + 0xFFF5, rom.begin() + 0xFFFD);
  ASSERT_EQ(date.size(), 8u);
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');
  EXPECT_GE(std::stoi(date.substr(6)), 82) << date;
  EXPECT_EQ(rom[0xFFFE], 0xFC);
  EXPECT_EQ(rom[0xFFF0], 0xEA);  // far jump into the ROM
  // The far jump is EA, then the offset word at FFF1, then this segment word at FFF3.
  EXPECT_EQ(word(rom, 0xFFF3), 0xF000);
  // The bytes must add up to 0 modulo 256, so changing one byte of the ROM needs another to make
  // up for it.
  uint8_t sum = 0;
  for (uint8_t b : rom) sum = static_cast<uint8_t>(sum + b);
  EXPECT_EQ(sum, 0);
}

TEST(BuiltinRom, TypeOneSignatureOnlyInsideTheTable) {
  Rig rig;
  EXPECT_TRUE(signature_hits(rig.pc, 0xE000, 306).empty());
  std::vector<uint32_t> hits = signature_hits(rig.pc, 0xF000, 306);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front(), 0xE401u);
  // Other types may share 306/4/17, but each hit must sit on an entry boundary before the table's
  // end at E6F1. A chance match elsewhere would mislead a search by signature.
  for (uint32_t off : hits) {
    EXPECT_EQ((off - 0xE401) % 16, 0u) << std::hex << off;
    EXPECT_LT(off, 0xE401u + 47 * 16) << std::hex << off;
  }
}

TEST(BuiltinRom, SetupTextNamesAUserDefinedType) {
  std::vector<uint8_t> rom = machine::builtin_rom();
  // Built from iterators, the string keeps the zero bytes, so find searches the whole image and
  // does not stop at the first one.
  std::string text(rom.begin(), rom.end());
  EXPECT_NE(text.find("User Defined"), std::string::npos);
}

TEST(BuiltinRom, SystemConfigurationPointsAtTheRomTable) {
  Rig rig;
  FarPtr table;
  ASSERT_TRUE(rig.pc.system_config(table));
  EXPECT_EQ(table, (FarPtr{0xF000, 0xE6F5}));
}

// Real images: what their own ROM says about the machine.
TEST(RealRoms, ConfigurationServiceAndModelAsTheImagesHoldThem) {
  GM_NEEDS_TEST_ROMS();
  struct Case {
    std::vector<std::string> files;
    bool has_config;
    uint8_t model, submodel;
    const char* date;
    uint32_t type1;  // physical address of the first 306/4/17 entry, 0: none
  } cases[] = {
      {{"ibm5170-1984-even.bin", "ibm5170-1984-odd.bin"}, false, 0xFC, 0, "01/10/84", 0xFE401},
      {{"ibm5162-even.bin", "ibm5162-odd.bin"}, true, 0xFC, 0x02, "04/21/86", 0xFE401},
      {{"ibm-ps2-m30-even.bin", "ibm-ps2-m30-odd.bin"}, true, 0xFA, 0x00, "01/31/89", 0xFE352},
      {{"ibm5160-1982.bin"}, false, 0xFE, 0, "11/08/82", 0},
      {{"ami-286.bin"}, true, 0xFC, 0x01, "04/09/90", 0xFE401},
      {{"award-286.bin"}, true, 0xFC, 0x01, "11/21/90", 0xFE401},
      {{"acer-a1g.bin"}, true, 0xFC, 0x01, "07/01/91", 0xEE245},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front());
    machine::RomLoad r = c.files.size() == 2
                             ? machine::load_rom_pair(test_rom(c.files[0]), test_rom(c.files[1]))
                             : machine::load_rom(test_rom(c.files[0]));
    ASSERT_TRUE(r) << r.error().message();
    PcConfig config;
    config.system_rom = std::move(*r);
    Rig rig(std::move(config));
    FarPtr table;
    // This must stop the test on a mismatch, since the far pointer is followed below whenever a
    // table is expected.
    ASSERT_EQ(rig.pc.system_config(table), c.has_config);
    if (c.has_config) {
      EXPECT_EQ(rig.pc.peekb(table.seg, static_cast<uint16_t>(table.off + 2)), c.model);
      EXPECT_EQ(rig.pc.peekb(table.seg, static_cast<uint16_t>(table.off + 3)), c.submodel);
    } else {
      // Without a configuration table the model comes from the byte near the end of the ROM, and
      // there is no submodel to compare.
      EXPECT_EQ(rig.pc.peekb(0xF000, 0xFFFE), c.model);
    }
    std::string date;
    for (uint16_t i = 0; i < 8; ++i)
      date.push_back(static_cast<char>(rig.pc.peekb(0xF000, 0xFFF5 + i)));
    EXPECT_EQ(date, c.date);
    std::vector<uint32_t> hits = signature_hits(rig.pc, 0xE000, 306);
    // Offsets in F000 get 10000h added to count from E0000, so the list stays in ascending order:
    // E401 becomes 1E401, and with E0000 that is FE401.
    for (uint32_t h : signature_hits(rig.pc, 0xF000, 306)) hits.push_back(0x10000 + h);
    if (c.type1 == 0) {
      EXPECT_TRUE(hits.empty());
    } else {
      ASSERT_FALSE(hits.empty());
      EXPECT_EQ(0xE0000 + hits.front(), c.type1);
    }
  }
}

// The power-on check of a real BIOS points type 2 (the default CMOS setup) at its own entry.
TEST(RealRoms, PowerOnFindsTheImagesOwnTable) {
  struct Case {
    const char* file;
    bool has_table;
    uint16_t type2;  // offset in F000 of the type 2 entry
    bool has_cmos;   // false: an XT, without AT CMOS
  } cases[] = {
      {"/usr/share/seabios/bios.bin", false, 0, true},  // Debian's, installed with the tools
      {"ami-286.bin", true, 0xE411, true},
      {"award-286.bin", true, 0xE411, true},
      {"pred1plus.bin", true, 0xE411, true},  // its type 1 is 615/4/17
      {"ibm5160-1982.bin", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const bool debian = c.file[0] == '/';
    // Leaving the loop skips all the remaining cases, so the one with an absolute path has to stay
    // first in the table.
    if (!debian && test_roms_missing()) break;
    machine::RomLoad r = machine::load_rom(debian ? c.file : test_rom(c.file));
    ASSERT_TRUE(r) << r.error().message();
    PcConfig config;
    config.system_rom = std::move(*r);
    Rig rig(std::move(config));
    const machine::PowerOnReport& report = rig.pc.last_power_on();
    EXPECT_EQ(report.cmos_present, c.has_cmos);
    // Type 2 comes from the default CMOS; an XT has none and reports type 0.
    ASSERT_EQ(report.drive_type[0], c.has_cmos ? 2 : 0);
    if (c.has_table) {
      // Vector 41h points at the first hard disk's parameters. Type 2 is one entry behind type 1:
      // E401 + 16 = E411.
      EXPECT_EQ(rig.pc.get_vector(0x41), (FarPtr{0xF000, c.type2}));
      EXPECT_EQ(report.geometry[0].cyls, 615);
      EXPECT_EQ(report.geometry[0].heads, 4);
      EXPECT_EQ(report.geometry[0].spt, 17);
    } else {
      EXPECT_EQ(report.geometry[0].cyls, 0);
      EXPECT_EQ(report.geometry[0].heads, 0);
    }
  }
  // Asked last, so that the case that needs no test images has already run.
  GM_NEEDS_TEST_ROMS();
}

}  // namespace
}  // namespace gm::test

namespace gm::test {
namespace {

TEST(RomSignature, AJumpAtTheResetEntryAndADateMakeASystemBios) {
  // The image is zero except for the jump byte and the date, so each case turns on these two
  // alone. The date must have at least eight characters, as memcpy takes exactly eight.
  auto image = [](uint8_t jump, const char* date) {
    std::vector<uint8_t> rom(0x10000, 0);
    rom[0xFFF0] = jump;
    std::memcpy(rom.data() + 0xFFF5, date, 8);
    return rom;
  };
  // An empty reason means the image is accepted. EA, E9 and EB are the far, near and short jumps.
  struct Case {
    uint8_t jump;
    const char* date;
    const char* reason;
  } cases[] = {{0xEA, "06/15/90", ""},
               {0xE9, "06/15/90", ""},
               {0xEB, "06/15/90", ""},
               {0x00, "06/15/90", "no jump at the reset entry F000:FFF0"},
               {0xEA, "1990-06-", "no BIOS date at F000:FFF5"}};
  for (const Case& c : cases)
    EXPECT_EQ(machine::not_a_system_bios(image(c.jump, c.date)), c.reason) << c.date;
  EXPECT_EQ(machine::not_a_system_bios(machine::builtin_rom()), "");
  // Eight bytes do not reach to F000:FFF0, so the size has to be judged before the reset entry is
  // read.
  EXPECT_EQ(machine::not_a_system_bios(std::vector<uint8_t>(8, 0xEA)),
            "too small for a system BIOS");
}

// Halves look swapped only when the image is no BIOS as given and is one the other way round.
TEST(RomSignature, HalvesLookSwappedOnlyWhenTheOtherOrderIsABios) {
  const std::vector<uint8_t> bios = machine::builtin_rom();
  std::vector<uint8_t> swapped = bios;
  // Swapping neighbours gives what joining the chips in the wrong order would: 1 2 3 4 becomes 2 1
  // 4 3.
  for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  EXPECT_FALSE(machine::halves_look_swapped(bios));
  EXPECT_TRUE(machine::halves_look_swapped(swapped));
  EXPECT_FALSE(machine::halves_look_swapped(std::vector<uint8_t>(4096, '#')));  // neither way
  EXPECT_FALSE(
      machine::halves_look_swapped(std::vector<uint8_t>(swapped.end() - 15, swapped.end())));
}

TEST(RomSignature, InterleavePutsTheEvenChipAtEvenAddresses) {
  // Byte i of the even chip goes to 2i and byte i of the odd chip to 2i + 1, so 3 lands at index 2
  // and 4 at index 3.
  const std::vector<uint8_t> even{1, 3, 5}, odd{2, 4, 6};
  EXPECT_EQ(machine::interleave(even, odd), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace gm::test
