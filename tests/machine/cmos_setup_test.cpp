/*
 * Checks the building of a CMOS image from a setup description, the refusal of setups that no
 * image can hold, and the copying of a setup between images. Most cases start from the default
 * setup with a few fields changed, then compare the resulting registers with literal values. One
 * test goes further and starts a machine from a system ROM with such an image, so that the BIOS
 * tables have to agree with the disk types stored. The date and refusal tests call the weekday and
 * problem functions directly.
 */
#include "machine/cmos_setup.h"

#include <gtest/gtest.h>

#include <map>

#include "machine/cmos.h"
#include "machine/cmos_image.h"
#include "machine/fake_front.h"
#include "machine/rom.h"
#include "support/roms.h"

namespace gm::machine {
namespace {

using D = DisketteType;

// The default setup with change made to it.
template <typename Change>
CmosSetup with(Change change) {
  CmosSetup s;
  // Fields the change leaves alone keep their defaults, and the expected bytes rest on those too:
  // the second setup never sets base_kib, yet wants 0280h (640) in 15h and 16h.
  change(s);
  return s;
}

struct SetupCase {
  const char* name;
  CmosSetup setup;
  std::map<std::size_t, uint8_t> bytes;  // every register not named here must be zero
};

// Dates and times are in BCD, with the century in 32h. 2Eh (high) and 2Fh (low) hold the sum of
// 10h to 2Dh: in the first setup 44h + 41h + 80h + 02h + 04h = 010Bh. A new field in that range
// therefore changes the sum as well.
const SetupCase kSetups[] = {
    {"IBM AT, two 1.44 MB drives, 640 + 1024 KiB, EGA",
     with([](CmosSetup& s) {
       s.size = 64;
       // Drive A goes in the high half of 10h and drive B in the low half.
       s.drive_a = D::M1440;
       s.drive_b = D::M1440;
       s.base_kib = 640;
       // 1024 is 0400h: the high byte 04h stands in both 18h and 31h, and the low bytes are zero,
       // so they are not listed.
       s.extended_kib = 1024;
       s.time = {2026, 12, 21, 9, 5, 30};
     }),
     {{0x00, 0x30},
      {0x02, 0x05},
      {0x04, 0x09},
      {0x06, 2},
      {0x07, 0x21},
      {0x08, 0x12},
      {0x09, 0x26},
      {0x0A, 0x26},
      {0x0B, 0x02},
      {0x0D, 0x80},
      {0x10, 0x44},
      {0x14, 0x41},
      {0x15, 0x80},
      {0x16, 0x02},
      {0x18, 0x04},
      {0x2E, 0x01},
      {0x2F, 0x0B},
      {0x31, 0x04},
      {0x32, 0x20}}},
    {"XT-286, one 360 KB drive, colour 80 columns, disk type 2",
     with([](CmosSetup& s) {
       s.size = 128;
       s.drive_a = D::K360;
       s.display = DisplayKind::Colour80;
       s.time = {1999, 12, 31, 23, 59, 59};
       // Types below 15 fit in half of 12h, disk 0 in the high half: 20h. The sum here is D3h, so
       // 2Eh stays zero and is not listed.
       s.disk0_type = 2;
     }),
     {{0x00, 0x59},
      {0x02, 0x59},
      {0x04, 0x23},
      {0x06, 6},
      {0x07, 0x31},
      {0x08, 0x12},
      {0x09, 0x99},
      {0x0A, 0x26},
      {0x0B, 0x02},
      {0x0D, 0x80},
      {0x10, 0x10},
      {0x12, 0x20},
      {0x14, 0x21},
      {0x15, 0x80},
      {0x16, 0x02},
      {0x2F, 0xD3},
      {0x32, 0x19}}},
    {"AMI NEAT, user type 47 and type 1, 80287, extended setup",
     with([](CmosSetup& s) {
       s.size = 128;
       s.drive_a = D::M1200;
       s.drive_b = D::M1440;
       s.extended_kib = 3072;
       s.coprocessor = true;
       // Midnight and year 00 leave 00h, 02h, 04h and 09h at zero; only the century in 32h tells
       // 2000 from 1900.
       s.time = {2000, 2, 29, 0, 0, 0};
       // 47 does not fit in four bits, so the high half of 12h is Fh and 19h holds the type
       // itself, 2Fh.
       s.disk0_type = 47;
       s.disk1_type = 1;
       s.ami_extended = true;
     }),
     {{0x06, 3},
      {0x07, 0x29},
      {0x08, 0x02},
      {0x0A, 0x26},
      {0x0B, 0x02},
      {0x0D, 0x80},
      {0x10, 0x24},
      {0x12, 0xF1},
      {0x14, 0x43},
      {0x15, 0x80},
      {0x16, 0x02},
      {0x18, 0x0C},
      {0x19, 0x2F},
      {0x2E, 0x02},
      {0x2F, 0x15},
      {0x31, 0x0C},
      {0x32, 0x20},
      {0x40, 0x80}}},
    {"no diskettes, monochrome, 512 KiB, disk 1 type 15 through 1Ah",
     with([](CmosSetup& s) {
       s.size = 256;
       s.drive_a = D::None;
       s.base_kib = 512;
       s.display = DisplayKind::Mono;
       s.time = {1980, 1, 1, 0, 0, 0};
       s.disk0_type = 1;
       // 15 is the lowest type that needs the extra register, since Fh in 12h only says to look
       // there.
       s.disk1_type = 15;
     }),
     {{0x06, 3},
      {0x07, 0x01},
      {0x08, 0x01},
      {0x09, 0x80},
      {0x0A, 0x26},
      {0x0B, 0x02},
      {0x0D, 0x80},
      {0x12, 0x1F},
      {0x14, 0x30},
      {0x16, 0x02},
      {0x1A, 0x0F},
      {0x2F, 0x60},
      {0x32, 0x19}}},
};

TEST(CmosSetup, EachSetupGivesItsBytesAndNothingElse) {
  for (const SetupCase& c : kSetups) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(cmos_setup_problem(c.setup), "");
    const std::vector<uint8_t> b = cmos_setup_contents(c.setup);
    // The loop below runs over the image's own length, so a short image would leave listed
    // registers unchecked.
    ASSERT_EQ(b.size(), c.setup.size);
    for (std::size_t r = 0; r < b.size(); ++r) {
      const auto want = c.bytes.find(r);
      EXPECT_EQ(b[r], want == c.bytes.end() ? 0 : want->second) << "register " << std::hex << r;
    }
    EXPECT_TRUE(cmos_checksum_ok(b));
  }
}

TEST(CmosSetup, TheProgramsPowerOnOnARealBiosFindsTheTypesOfANewSetup) {
  GM_NEEDS_TEST_ROMS();
  machine::RomLoad rom =
      machine::load_rom_pair(test::test_rom("ibm5162-even.bin"), test::test_rom("ibm5162-odd.bin"));
  ASSERT_TRUE(rom) << rom.error().message();
  CmosSetup s;
  s.disk0_type = 2;
  // Above 14, so the BIOS must follow the Fh mark in 12h to find it.
  s.disk1_type = 17;  // through register 1Ah; the XT-286 BIOS has types 16 to 23
  PcConfig config;
  config.system_rom = std::move(*rom);
  config.cmos = make_memory_cmos(cmos_setup_contents(s));
  test::Rig rig(std::move(config));
  const PowerOnReport& r = rig.pc.last_power_on();
  EXPECT_TRUE(r.checksum_ok);
  EXPECT_EQ(r.drive_type[0], 2);
  EXPECT_EQ(r.drive_type[1], 17);
  EXPECT_EQ(r.geometry[0].cyls, 615);
  EXPECT_EQ(r.geometry[0].heads, 4);
  EXPECT_EQ(r.geometry[1].cyls, 977);
  EXPECT_EQ(r.geometry[1].heads, 5);
  EXPECT_EQ(r.geometry[1].spt, 17);
}

TEST(CmosSetup, AmiExtendedSumCoversItsOwnRange) {
  CmosSetup s;
  s.size = 128;
  s.ami_extended = true;
  std::vector<uint8_t> b = cmos_setup_contents(s);
  EXPECT_EQ(b[0x40], 0x80);
  // A zero sum also shows that 40h is not counted, as its 80h would appear here.
  EXPECT_EQ((b[0x7E] << 8) | b[0x7F], 0);  // 41h-7Dh are zero
  s.ami_extended = false;
  EXPECT_EQ(cmos_setup_contents(s)[0x40], 0x00);  // not asked: the area stays empty
}

TEST(CmosSetup, ASetupMovesToAnotherImageWithAChecksumOfItsOwn) {
  CmosSetup a;
  a.disk0_type = 47;
  a.drive_b = D::K720;
  const std::vector<uint8_t> from = cmos_setup_contents(a);
  std::vector<uint8_t> to(128, 0x55);  // another emulator's image: its clock and 30h-7Fh stay
  ASSERT_EQ(copy_cmos_setup(from, to), "");
  EXPECT_TRUE(std::equal(from.begin() + 0x10, from.begin() + 0x2E, to.begin() + 0x10));
  // The sum must have been written anew: 5555h is more than thirty bytes can add up to (1DE2h).
  EXPECT_TRUE(cmos_checksum_ok(to));
  EXPECT_EQ(to[0x0A], 0x55);
  EXPECT_EQ(to[0x30], 0x55);
  EXPECT_EQ(to[0x7F], 0x55);

  std::vector<uint8_t> broken = from;
  // One flipped bit moves the sum by 16 while 2Eh and 2Fh keep the old one.
  broken[0x12] ^= 0x10;
  const std::vector<uint8_t> before = to;
  EXPECT_EQ(copy_cmos_setup(broken, to),
            "the setup to copy has a wrong checksum: it is no setup a BIOS accepts");
  EXPECT_EQ(copy_cmos_setup(std::vector<uint8_t>(32), to),
            "the image to copy from has fewer than 64 bytes");
  // Both refusals must come before anything is written to the target.
  EXPECT_EQ(to, before);
  // 48 bytes would have room for everything up to 2Fh, but the target must still be a whole image.
  std::vector<uint8_t> small(48);
  EXPECT_EQ(copy_cmos_setup(from, small), "the image to copy into has fewer than 64 bytes");
}

TEST(CmosSetup, WeekdaysOfKnownDates) {
  // Days count from Sunday as 1 to Saturday as 7; the last two dates, a day apart, cover the step
  // from 7 back to 1.
  EXPECT_EQ(cmos_weekday(1984, 1, 10), 3);   // a Tuesday
  EXPECT_EQ(cmos_weekday(2024, 2, 29), 5);   // a Thursday
  EXPECT_EQ(cmos_weekday(2099, 12, 31), 5);  // a Thursday
  EXPECT_EQ(cmos_weekday(1980, 1, 6), 1);    // a Sunday
  EXPECT_EQ(cmos_weekday(1980, 1, 5), 7);    // a Saturday
}

TEST(CmosSetup, RefusesWhatNoImageCanHold) {
  const struct {
    CmosSetup setup;
    const char* words;
  } cases[] = {
      {with([](CmosSetup& s) { s.size = 100; }), "100 bytes"},
      {with([](CmosSetup& s) {
         // The extended area starts at 40h, just past the end of a 64-byte image.
         s.size = 64;
         s.ami_extended = true;
       }),
       "needs 128 bytes"},
      {with([](CmosSetup& s) { s.base_kib = 704; }), "704 KiB"},
      {with([](CmosSetup& s) { s.base_kib = 0; }), "0 KiB"},
      {with([](CmosSetup& s) { s.drive_b = static_cast<D>(5); }), "diskette type"},
      {with([](CmosSetup& s) { s.time = {1979, 12, 31, 0, 0, 0}; }), "year 1979"},
      {with([](CmosSetup& s) { s.time = {2023, 2, 29, 0, 0, 0}; }),
       "day 29 does not exist in 2023-02"},
      {with([](CmosSetup& s) { s.time = {2024, 13, 1, 0, 0, 0}; }), "month 13"},
      {with([](CmosSetup& s) { s.time = {2024, 1, 1, 24, 0, 0}; }), "24:0:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_NE(cmos_setup_problem(c.setup).find(c.words), std::string::npos)
        << cmos_setup_problem(c.setup);
  }
  // The accepted counterpart of the refused 29 February 2023 and hour 24, at the last second of
  // the day.
  EXPECT_EQ(cmos_setup_problem(with([](CmosSetup& s) { s.time = {2024, 2, 29, 23, 59, 59}; })),
            "");  // a leap day
}

}  // namespace
}  // namespace gm::machine
