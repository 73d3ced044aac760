// The installed-drive report: CMOS types with the geometry the parameter vectors point at.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/harness.h"
#include "system/state.h"
#include "system/system.h"
#include "system/test_cmos.h"
#include "winlib/window.h"

namespace gm::test {
namespace {

namespace sys = gm::system;
using machine::FarPtr;

struct Block {
  uint16_t cyls;
  uint8_t heads;
  int16_t wpc;
  int16_t lzone;
  uint8_t spt;
};

// A fixed-disk parameter block in RAM for a vector to point at.
FarPtr put_block(machine::EmulatedPc& pc, uint16_t seg, const Block& b) {
  for (uint16_t i = 0; i < 16; ++i) pc.pokeb(seg, i, 0);
  pc.pokew(seg, 0, b.cyls);
  pc.pokeb(seg, 2, b.heads);
  // A value of -1 is stored as FFFFh and the report shows -1 again, so the word is read back as
  // signed.
  pc.pokew(seg, 5, static_cast<uint16_t>(b.wpc));
  pc.pokew(seg, 12, static_cast<uint16_t>(b.lzone));
  pc.pokeb(seg, 14, b.spt);
  return FarPtr{seg, 0};
}

// The report's last column counts millions of bytes, with 512 bytes to a sector: 615 * 4 * 17 *
// 512 = 21,411,840 shows as 21.41, and 2048 * 16 * 63 * 512 = 1,056,964,608 as 1056.96.
const Block b615{615, 4, 300, 615, 17};
const Block b2048{2048, 16, -1, 2047, 63};

// Interior (0, 0) of the system-check window and of the installation dialog on the screen.
constexpr int chk_col = 6, chk_row = 5;
constexpr int set_col = 6, set_row = 9;

TEST(DriveReport, HeadingLines) {
  TestPc pc;
  winlib::vid_type();
  EXPECT_EQ(winlib::open_window(&system::state.chksys), 0);
  winlib::cursor_window(0, 4);
  sys::print_type_heading();
  const char* lines[] = {
      "                     Current Drive Types Detected",
      "        Drive                   Write    Landing   Total",
      "        Type   Cyls    Heads   Precomp    Zone    Sectors    Meg",
      "        ________________________________________________________",
      " Drive 0:",
      " Drive 1:",
  };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pc.text(chk_col, chk_row + 4 + i, 65), padded(lines[i], 65));
  }
  // Six lines starting at interior row 4 leave the cursor at the start of row 10.
  EXPECT_EQ(pc.pc().read_cursor().row, chk_row + 10);
  EXPECT_EQ(pc.pc().read_cursor().col, chk_col);
}

TEST(DriveReport, TypesFromCmosGeometryFromTheVectors) {
  struct Case {
    const char* name;
    uint8_t types, ext0, ext1;
    int16_t drivec, drived;
    std::string drive0, drive1;
  };
  // In types, CMOS register 12h, the high nibble is drive 0 and the low nibble drive 1. 0 means no
  // drive, and Fh refers to an extended register, 19h for drive 0 and 1Ah for drive 1. So 23h
  // gives types 2 and 3, and F0h with 47 in 19h gives type 47.
  const Case cases[] = {
      {"12h = 20h", 0x20, 0, 0, 2, 0, "  2   615       4      300        615      17     21.41",
       " NOT ATTACHED!"},
      {"extended type 47 of drive 0", 0xF0, 47, 0, 47, 0,
       " 47  2048      16       -1       2047      63    1056.96", " NOT ATTACHED!"},
      {"extended type 0 of drive 1 is no drive", 0x0F, 0, 0, 0, 0, " NOT ATTACHED!",
       " NOT ATTACHED!"},
      {"both drives", 0x23, 0, 0, 2, 3, "  2   615       4      300        615      17     21.41",
       "  3  2048      16       -1       2047      63    1056.96"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto regs = TestCmos::at_setup(c.types, c.ext0, c.ext1);
    TestPc pc("", with_cmos(regs));
    // Both vectors point at filled blocks in every case, so NOT ATTACHED! has to come from the
    // CMOS type. Segments 0060h and 0061h lie 16 bytes apart, the length of one block, so the two
    // do not overlap.
    pc.pc().set_vector(0x41, put_block(pc.pc(), 0x0060, c.ext0 == 47 ? b2048 : b615));
    pc.pc().set_vector(0x46, put_block(pc.pc(), 0x0061, b2048));
    winlib::vid_type();
    EXPECT_EQ(winlib::open_window(&system::state.chksys), 0);

    sys::drives_installed();
    EXPECT_EQ(sys::state.drivec, c.drivec);
    EXPECT_EQ(sys::state.drived, c.drived);
    EXPECT_EQ(pc.text(chk_col + 10, chk_row + 8, static_cast<int>(c.drive0.size()) + 1),
              c.drive0 + " ");
    EXPECT_EQ(pc.text(chk_col + 10, chk_row + 9, static_cast<int>(c.drive1.size()) + 1),
              c.drive1 + " ");
  }
}

// In the installation dialog the report runs twice on the same rows: a drive that is gone
// after the change must not leave its old geometry beside the no-drive text.
TEST(DriveReport, DialogReportCoversTheEarlierLines) {
  // The test keeps its hold on regs, shared with the machine's CMOS, so that it can change the
  // drive types later while the machine exists.
  auto regs = TestCmos::at_setup(0x23);
  TestPc pc("", with_cmos(regs));
  pc.pc().set_vector(0x41, put_block(pc.pc(), 0x0060, b615));
  pc.pc().set_vector(0x46, put_block(pc.pc(), 0x0061, b2048));
  winlib::vid_type();
  EXPECT_EQ(winlib::open_window(&system::state.settype), 0);

  sys::type_drives_installed();
  // Asserted, not just expected: unless the long lines are on the screen first, the comparison at
  // the end proves nothing.
  ASSERT_EQ(pc.text(set_col + 10, set_row + 5, 55),
            "  2   615       4      300        615      17     21.41");
  ASSERT_EQ(pc.text(set_col + 10, set_row + 6, 56),
            "  3  2048      16       -1       2047      63    1056.96");

  regs->regs[0x12] = 0x00;
  sys::type_drives_installed();
  // The earlier lines are 55 and 56 characters long and the new text 14, so comparing 59 cells
  // covers all the old geometry.
  EXPECT_EQ(pc.text(set_col + 10, set_row + 5, 59), padded(" NOT ATTACHED!", 59));
  EXPECT_EQ(pc.text(set_col + 10, set_row + 6, 59), padded(" NOT ATTACHED!", 59));
}

}  // namespace
}  // namespace gm::test
