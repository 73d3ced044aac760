// Locating the fixed-disk parameter table in ROM and walking it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "biostable/biostable.h"
#include "biostable/rom_image.h"
#include "support/harness.h"

namespace gm::test {
namespace {

namespace bt = gm::biostable;
using machine::FarPtr;

// Checks how the fixed-disk table is found in ROM and how its entries are counted, using small
// images with entries at chosen offsets. Each case in the list builds a fresh machine, runs
// seektypes and then counttypes, and compares the table start, the count, the cursor and the
// bottom screen line. The order matters: seektypes leaves the table start in bt::state, and
// counttypes walks from there. The later tests set that state by hand or call the single-entry
// functions directly.
const Entry t306{306, 4, 128, 0, 305, 17};
const Entry t615{615, 4, 300, 0, 615, 17};
// Six heads, so it matches neither search signature. It serves as a plain following entry, or as
// one behind the end that must not be counted.
const Entry t615x6{615, 6, 300, 0, 615, 17};

const std::string searching = "searching for type 1 = 615 cyls 4 heads 17 spt";
// The leading blanks are part of the text, because it lands on the same line directly behind the
// search message.
const std::string not_found = "     type 1 not found";

struct LocateCase {
  const char* name;
  // A function rather than a finished config, so that each image is built when its case runs.
  std::function<machine::PcConfig()> config;
  FarPtr type1;
  int num_types;
  bool searched_615;  // the second search ran (its message on the bottom line)
  bool gave_up;       // neither search found type 1
};

std::vector<Entry> with(std::vector<Entry> types, const std::vector<Entry>& more) {
  types.insert(types.end(), more.begin(), more.end());
  return types;
}

const LocateCase locate_cases[] = {
    {"table at an odd offset",
     [] {
       // The offset is odd, so a search stepping by words from an even address would miss it.
       // Behind the three entries the FFh fill supplies a control byte above 20h, which ends the
       // count.
       return with_rom(RomImage().table(0xE401, {t306, t615, t615x6}));
     },
     {0xF000, 0xE401},
     3,
     false,
     false},
    {"adapter ROM at E000 comes before the system ROM",
     [] {
       machine::PcConfig c = with_rom(RomImage().table(0xE401, {t306, t615, t615x6}));
       // Both ROMs hold a 306/4/17 entry. A count of 1 shows that the walk also stayed in the
       // adapter ROM, as the system ROM's table has three.
       c.option_roms.push_back({0xE000, RomImage().table(0x1235, {t306}).bytes()});
       return c;
     },
     {0xE000, 0x1235},
     1,
     false,
     false},
    {"no 306/4/17: the 615/4/17 entry becomes type 1",
     [] {
       return with_rom(RomImage().table(0x8000, {t615, t615x6}));
     },
     {0xF000, 0x8000},
     2,
     true,
     false},
    {"neither signature anywhere", [] { return with_rom(RomImage()); }, {}, 0, true, true},
    {"control byte C0h ends the table there",
     [] {
       return with_rom(RomImage().table(0x100, {t306, {615, 4, 300, 0xC0, 615, 17}, t615x6}));
     },
     {0xF000, 0x100},
     1,
     false,
     false},
    {"implausible entries are skipped, not counted, and do not end the walk",
     [] {
       // Five entries, of which the first and last count. 0x8000 is stored as a signed 16-bit
       // value and reads as -32768.
       return with_rom(RomImage().table(0x100, {t306,
                                                {500, 100, -1, 0, 500, 17},   // 100 heads
                                                {0x8000, 4, -1, 0, 500, 17},  // negative cyls
                                                {500, 4, -1, 0, -5, 17},      // negative lzone
                                                t615}));
     },
     {0xF000, 0x100},
     2,
     false,
     false},
    {"47 standard types, entry 48 with a control byte above 20h",
     [] {
       // The all-zero types 15 and 47 are counted like the others. Entry 48 stops the walk
       // uncounted, so the 615/4/17 entry behind it is not reached.
       return with_rom(
           RomImage().table(0xE401, with(at_types(), {{1000, 5, -1, 0x21, 1000, 17}, t615})));
     },
     {0xF000, 0xE401},
     47,
     false,
     false},
    {"entry 48 of 0 cylinders and 5 heads is counted and ends the walk",
     [] {
       // Unlike a control byte above 20h, this entry passes the plausibility test and also ends
       // the table, so it is counted first: 47 + 1 = 48.
       return with_rom(
           RomImage().table(0xE401, with(at_types(), {{0, 5, 0, 0, 0, 0}, t615, t615})));
     },
     {0xF000, 0xE401},
     48,
     false,
     false},
    {"the walk stops with the last entry that fits in the segment (at FFF0)",
     [] { return with_rom(RomImage(0x00).entry(0xFF00, t306)); },
     {0xF000, 0xFF00},
     16,
     false,
     false},
    {"an entry at FFF1 would not fit: the walk stops before it",
     [] { return with_rom(RomImage(0x00).entry(0xFF01, t306)); },
     {0xF000, 0xFF01},
     15,
     false,
     false},
};

TEST(TypeTable, LocatesAndCounts) {
  for (const LocateCase& c : locate_cases) {
    SCOPED_TRACE(c.name);
    TestPc pc("", c.config());
    // Parks the cursor away from the bottom line, so the checks below show that the search
    // messages put it back.
    pc.pc().con_gotoxy(7, 3);

    bt::seektypes();
    bt::counttypes();

    EXPECT_EQ(bt::state.start_type_ptr, c.type1);
    // In the two zero-filled cases blank entries count as reserved types, so the segment end stops
    // the walk: FF00h to FFF0h in steps of 16 gives 16 entries, FF01h to FFE1h gives 15.
    EXPECT_EQ(bt::state.num_types, c.num_types);
    EXPECT_EQ(pc.pc().con_wherex(), 7);
    EXPECT_EQ(pc.pc().con_wherey(), 3);
    if (c.gave_up) {
      // Both messages on the bottom line, and nothing scrolled.
      const std::string both = searching + not_found;
      EXPECT_EQ(pc.text(0, 24, 80), both + std::string(80 - both.size(), ' '));
      // A scroll would have moved text from the bottom line up into this row.
      EXPECT_EQ(pc.row(23), std::string(80, ' '));
    } else if (c.searched_615) {
      EXPECT_EQ(pc.text(0, 24, 80), searching + std::string(80 - searching.size(), ' '));
    } else {
      EXPECT_EQ(pc.row(24), std::string(80, ' '));
    }
  }
}

TEST(TypeTable, CountsNothingWithoutATable) {
  TestPc pc;
  // A stale count, so that the 0 below proves counttypes wrote it.
  bt::state.num_types = 9;
  bt::state.start_type_ptr = {};
  bt::counttypes();
  EXPECT_EQ(bt::state.num_types, 0);
}

TEST(TypeTable, ReadsEveryFieldLittleEndian) {
  RomImage rom;
  // Bytes 81h to 90h, all different and all with the top bit set, so a wrong offset or swapped
  // byte order shows up in the value.
  for (int i = 0; i < 16; ++i) rom.byte(0x1001 + i, static_cast<uint8_t>(0x81 + i));
  TestPc pc("", with_rom(rom));

  const bt::bios_type_rec e = bt::read_type({0xF000, 0x1001});
  // The cast matters: as a signed 16-bit value 8281h is negative and would not equal the positive
  // constant.
  EXPECT_EQ(static_cast<uint16_t>(e.cyls), 0x8281);
  EXPECT_EQ(e.heads, 0x83);
  EXPECT_EQ(static_cast<uint16_t>(e.rwc), 0x8584);
  EXPECT_EQ(static_cast<uint16_t>(e.wpc), 0x8786);
  EXPECT_EQ(e.ecc_burst, 0x88);
  EXPECT_EQ(e.control, 0x89);
  EXPECT_EQ(e.timeouts[0], 0x8A);
  EXPECT_EQ(e.timeouts[2], 0x8C);
  EXPECT_EQ(static_cast<uint16_t>(e.lzone), 0x8E8D);
  EXPECT_EQ(e.spt, 0x8F);
  EXPECT_EQ(e.reserved, 0x90);
}

TEST(TypeTable, TypeNumbersCountEntriesFromTypeOne) {
  TestPc pc;
  bt::state.start_type_ptr = {0xF000, 0xE401};
  EXPECT_EQ(bt::type_ptr(1), (FarPtr{0xF000, 0xE401}));
  // 46 entries of 16 bytes lie before type 47: 46 x 16 = 2E0h, and E401h + 2E0h = E6E1h.
  EXPECT_EQ(bt::type_ptr(47), (FarPtr{0xF000, 0xE6E1}));
}

TEST(TypeTable, PlausibleAndEndTests) {
  struct Case {
    const char* name;
    bt::bios_type_rec e;
    bool plausible;
    bool ends;
  };
  auto rec = [](int16_t cyls, uint8_t heads, uint8_t control, int16_t lzone, uint8_t spt) {
    bt::bios_type_rec e{};
    e.cyls = cyls;
    e.heads = heads;
    e.control = control;
    e.lzone = lzone;
    e.spt = spt;
    return e;
  };
  // The two answers are independent. In the walk, implausible alone means skipped, ending alone
  // means stop uncounted, and both plausible and ending means count and then stop. The rows sit on
  // the limits: control 20h against 21h, 99 heads against 100.
  const Case cases[] = {
      {"all zero (a reserved type)", rec(0, 0, 0, 0, 0), true, false},
      {"ordinary type", rec(615, 4, 0, 615, 17), true, false},
      {"control 20h", rec(615, 4, 0x20, 615, 17), true, false},
      {"control 21h", rec(615, 4, 0x21, 615, 17), false, true},
      {"no cylinders but heads", rec(0, 5, 0, 0, 0), true, true},
      {"no cylinders but sectors", rec(0, 0, 0, 0, 17), true, true},
      {"no cylinders but a landing zone", rec(0, 0, 0, 1, 0), true, true},
      {"no cylinders, negative landing zone", rec(0, 0, 0, -1, 0), false, false},
      {"99 heads", rec(615, 99, 0, 615, 17), true, false},
      {"100 heads", rec(615, 100, 0, 615, 17), false, false},
      {"negative cylinders", rec(-2, 4, 0, 615, 17), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bt::plausible(c.e), c.plausible);
    EXPECT_EQ(bt::ends_table(c.e), c.ends);
  }
}

}  // namespace
}  // namespace gm::test
