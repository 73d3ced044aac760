// The interface notes: which note the decode flags choose, its window, colours, title and
// text, the blinking model number of the SCSI notes, and the screen coming back on c or Esc.
#include "screens/notes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "machine/text_screen.h"
#include "screens/screens.h"
#include "services/services.h"
#include "support/harness.h"
#include "winlib/window.h"

namespace gm::screens {
namespace {

// A machine after the start-up's display choice and adapter detection, as the browser runs.
class TestPc : public test::TestPc {
 public:
  // The base class is built first, so the display setup acts on the new machine. A test that wants
  // monochrome sets shell::state.mono after construction, where this setup can no longer overwrite
  // it.
  explicit TestPc(std::string_view keys = "") : test::TestPc(keys) {
    shell::display_choice();
    winlib::vid_type();
  }
};

// Test-only bits, one for each field written by set_flags. The enum is unscoped so that cases can
// combine them with a plain |: scsi | ide | mfm is 1 + 16 + 128 = 145.
enum Flag : unsigned {
  scsi = 1,
  scsi_2 = 2,
  zbr = 4,
  quorvex2 = 8,
  ide = 16,
  embxt = 32,
  rll = 64,
  mfm = 128,
  esdi = 256,
};

// Writes all nine fields, the zeros too, because catalogue::state is global and a flag left from
// an earlier case could choose another note.
void set_flags(unsigned flags) {
  catalogue::state.scsi = (flags & scsi) ? 1 : 0;
  catalogue::state.scsi_2 = (flags & scsi_2) ? 1 : 0;
  catalogue::state.zbr = (flags & zbr) ? 1 : 0;
  catalogue::state.quorvex2 = (flags & quorvex2) ? 1 : 0;
  catalogue::state.ide = (flags & ide) ? 1 : 0;
  catalogue::state.embxt = (flags & embxt) ? 1 : 0;
  catalogue::state.rll = (flags & rll) ? 1 : 0;
  catalogue::state.mfm = (flags & mfm) ? 1 : 0;
  catalogue::state.esdi = (flags & esdi) ? 1 : 0;
}

// Starts from a zeroed record; snprintf cuts a name that is too long and still terminates it.
// Callers store the record's address in catalogue::state.dtptr, so they must keep it in a variable
// that outlives the run.
catalogue::drive_rec record(const char* model, const char* oldmodel) {
  catalogue::drive_rec r{};
  std::snprintf(r.model, sizeof r.model, "%s", model);
  std::snprintf(r.oldmodel, sizeof r.oldmodel, "%s", oldmodel);
  r.zone_mark = ' ';
  return r;
}

void fill_screen(TestPc& pc) {
  // A screen cell is two bytes, the character at the even offset and its attribute at the odd one,
  // hence the step of 2. The pattern of 'x' in 0x5A makes any cell that was not restored stand
  // out.
  for (uint16_t i = 0; i < machine::kScreenBytes; i += 2) {
    pc.pc().pokeb(0xB800, i, 'x');
    pc.pc().pokeb(0xB800, static_cast<uint16_t>(i + 1), 0x5A);
  }
}

// Rows are read at a fixed width and come back padded with blanks. A row of blanks only becomes
// the empty string, which is what the ESDI case expects as its last row.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Shows the note for the flags and stops in its wait for c, so the open note can be looked at.
void show_open_note(TestPc& pc, unsigned flags) {
  // The caller must have set catalogue::state.dtptr and built the machine without keys; with a
  // closing key the note would return and the next assertion would fail.
  set_flags(flags);
  const auto end = pc.run(show_interface_note);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->reason, machine::EndReason::keys_ran_out);
}

struct NoteCase {
  const char* name;
  unsigned flags;
  int right, bottom;  // the frame; every note's frame starts at (2, 1)
  uint8_t border_att, window_att;
  const char* first_row;  // interior row 0
  const char* last_row;   // the last interior row
};

// Mixed flags pin the order of choice: SCSI wins over AT-bus and MFM, RLL wins over MFM, and
// AT-bus with XT-bus has a note of its own. The taller SCSI window, down to row 12, needs zbr and
// quorvex2 together; either one alone keeps row 11.
const NoteCase colour_notes[] = {
    {"SCSI", scsi, 60, 11, 0xC7, 0x4B, "    *** SCSI DRIVES DO NOT! REQUIRE TYPE NUMBERS! ***",
     " adapters are tested and supported with this drive."},
    {"SCSI with zone bit recording but no quorvex2", scsi | zbr, 60, 11, 0xC7, 0x4B,
     "    *** SCSI DRIVES DO NOT! REQUIRE TYPE NUMBERS! ***",
     " adapters are tested and supported with this drive."},
    {"SCSI with quorvex2 but no zone bit recording", scsi | quorvex2, 60, 11, 0xC7, 0x4B,
     "    *** SCSI DRIVES DO NOT! REQUIRE TYPE NUMBERS! ***",
     " adapters are tested and supported with this drive."},
    {"SCSI with zone bit recording and quorvex2", scsi | zbr | quorvex2, 60, 12, 0xC7, 0x4B,
     "    *** SCSI DRIVES DO NOT! REQUIRE TYPE NUMBERS! ***",
     " average and is rounded down to the next lower integer."},
    {"SCSI-2", scsi | scsi_2, 60, 11, 0xC7, 0x4B,
     "    *** SCSI DRIVES DO NOT! REQUIRE TYPE NUMBERS! ***",
     " adapters are tested and supported with this drive."},
    {"SCSI before any other interface", scsi | ide | mfm, 60, 11, 0xC7, 0x4B,
     "    *** SCSI DRIVES DO NOT! REQUIRE TYPE NUMBERS! ***",
     " adapters are tested and supported with this drive."},
    {"AT-bus", ide, 59, 15, 0x74, 0x70, "   *** All AT-BUS Interface drives are Already   ***",
     " and sets the full capacity without any CMOS type."},
    {"XT-bus", embxt, 59, 6, 0x74, 0x70, " This drive has the XT-BUS interface and must be used",
     " recommended interface for this drive."},
    {"AT-bus or XT-bus", ide | embxt, 59, 7, 0x74, 0x70,
     " This drive offers both the 8-bit XT-BUS and the",
     " Quorvex QHA-1600 16-bit AT-bus adapter card."},
    {"RLL", rll, 59, 13, 0x74, 0x70, " RLL controllers usually have an on-board BIOS ROM",
     " set your drive type to 0 or 1."},
    {"RLL before MFM", rll | mfm, 59, 13, 0x74, 0x70,
     " RLL controllers usually have an on-board BIOS ROM", " set your drive type to 0 or 1."},
    {"MFM", mfm, 59, 14, 0x74, 0x70, " MFM drives using 16-bit controllers require a drive",
     " with every Quorvex MFM drive."},
    {"ESDI (its last row stays empty)", esdi, 59, 13, 0x74, 0x70,
     " ESDI controllers usually have an on-board BIOS ROM", ""},
};

TEST(InterfaceNotes, FlagsChooseTheNoteAndItsWindow) {
  for (const NoteCase& c : colour_notes) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    const auto drive = record("4380N", "");
    catalogue::state.dtptr = &drive;
    show_open_note(pc, c.flags);
    EXPECT_EQ(pc.ch(2, 1), 0xC9);
    EXPECT_EQ(pc.ch(c.right, 1), 0xBB);
    EXPECT_EQ(pc.ch(2, c.bottom), 0xC8);
    EXPECT_EQ(pc.ch(c.right, c.bottom), 0xBC);
    EXPECT_EQ(pc.attr(2, 1), c.border_att);
    EXPECT_EQ(pc.attr(3, 2), c.window_att);
    // Interior columns run from 3 to right - 1, so a frame ending at column 60 leaves 57 cells.
    const int width = c.right - 3;
    // Text from the first interior row to the last, with no scrolling.
    EXPECT_EQ(trimmed(pc.text(3, 2, width)), c.first_row) << pc.dump();
    EXPECT_EQ(trimmed(pc.text(3, c.bottom - 1, width)), c.last_row) << pc.dump();
    // The title, centred on the bottom frame.
    const std::string title = " ESC to Continue...";
    // Both halves are rounded down: the title has 19 cells, so right = 60 gives 2 + 29 - 9 = 22,
    // and right = 59 gives 2 + 28 - 9 = 21.
    const int title_col = 2 + (c.right - 2) / 2 - static_cast<int>(title.size()) / 2;
    EXPECT_EQ(pc.text(title_col, c.bottom, static_cast<int>(title.size())), title);
    EXPECT_TRUE(pc.attrs(title_col, c.bottom, static_cast<int>(title.size()), 0x4B));
  }
}

TEST(InterfaceNotes, MonochromeTwinsAndOnlyTheZoneBitNoteBlinks) {
  struct Case {
    const char* name;
    unsigned flags;
    int bottom;
    uint8_t border_att, window_att;
  };
  // Bit 7 of an attribute is the blink bit: 0x8F and 0x87 are the plain 0x0F and 0x07 with it set.
  const Case cases[] = {
      {"SCSI", scsi, 11, 0x0F, 0x07},
      {"SCSI with zone bit recording", scsi | zbr | quorvex2, 12, 0x8F, 0x87},
      {"AT-bus", ide, 15, 0x0F, 0x07},
      {"ESDI", esdi, 13, 0x0F, 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    shell::state.mono = 1;
    const auto drive = record("4380N", "");
    catalogue::state.dtptr = &drive;
    show_open_note(pc, c.flags);
    EXPECT_EQ(pc.ch(2, c.bottom), 0xC8);
    EXPECT_EQ(pc.attr(2, 1), c.border_att);
    EXPECT_EQ(pc.attr(3, 2), c.window_att);
    EXPECT_EQ(pc.attr(40, c.bottom), 0x0F);  // the title, in the middle of the bottom frame
  }
}

TEST(InterfaceNotes, CAndEscCloseTheNoteAndBringTheScreenBack) {
  for (const char* keys : {"c", "<Esc>"}) {
    // The explicit conversions give both list elements one type; a bare ide would be a Flag beside
    // an unsigned, and the loop would not compile.
    for (unsigned flags : {unsigned{ide}, unsigned{scsi | zbr | quorvex2}}) {
      SCOPED_TRACE(std::string(keys) + " flags " + std::to_string(flags));
      TestPc pc(keys);
      const auto drive = record("4380N", "");
      catalogue::state.dtptr = &drive;
      fill_screen(pc);
      set_flags(flags);
      EXPECT_FALSE(pc.run(show_interface_note).has_value());
      EXPECT_EQ(pc.keys_left(), 0u);
      for (int r = 1; r <= 12; ++r) EXPECT_EQ(pc.text(0, r, 70), std::string(70, 'x')) << r;
      // A SCSI note rewrites the model number below its window after closing, on row 15 for this
      // record, so only the AT-bus case can expect that row untouched. It is also the row of the
      // AT-bus note's bottom frame.
      if ((flags & scsi) == 0) {
        EXPECT_TRUE(pc.attrs(0, 15, 80, 0x5A));
      }
    }
  }
}

// While a SCSI note is up the model's number blinks in the model box; afterwards it is steady.
TEST(InterfaceNotes, ScsiNoteMakesTheModelNumberBlink) {
  struct Case {
    const char* name;
    const char* model;
    const char* oldmodel;
    int row;
    std::string shown;
  };
  // Both records carry an old number, so the model decides: 4380N is shown on row 15, while "----"
  // puts the old number on row 16. The trailing blanks count, as the attribute checks cover the
  // padded field of 9 or 10 cells.
  const Case cases[] = {
      {"Quorvex number", "4380N", "94-1012", 15, "QX4380N  "},
      {"Brenmoor number only", "----", "94-1012", 16, "94-1012   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drive = record(c.model, c.oldmodel);
    const int len = static_cast<int>(c.shown.size());

    TestPc open;
    catalogue::state.dtptr = &drive;
    show_open_note(open, scsi);
    EXPECT_EQ(open.text(14, c.row, len), c.shown);
    // 0x94 is 0x14 with the blink bit set; the closed note below must leave 0x1F, where that bit
    // is clear.
    EXPECT_TRUE(open.attrs(14, c.row, len, 0x94));

    // The first machine ended inside the note's wait, so a second one with a closing key shows the
    // state afterwards.
    TestPc closed("c");
    catalogue::state.dtptr = &drive;
    set_flags(scsi);
    EXPECT_FALSE(closed.run(show_interface_note).has_value());
    EXPECT_EQ(closed.text(14, c.row, len), c.shown);
    EXPECT_TRUE(closed.attrs(14, c.row, len, 0x1F));
    const int other_row = c.row == 15 ? 16 : 15;
    EXPECT_EQ(closed.ch(14, other_row), ' ');  // only the one number is written
  }
}

TEST(InterfaceNotes, NoInterfaceNoNote) {
  // The key is there as a probe: a note would consume it, so finding it unread proves that nothing
  // waited.
  TestPc pc("c");
  fill_screen(pc);
  set_flags(0);
  EXPECT_FALSE(pc.run(show_interface_note).has_value());
  EXPECT_EQ(pc.keys_left(), 1u);  // no wait
  for (int r = 0; r < 25; ++r) EXPECT_TRUE(pc.attrs(0, r, 80, 0x5A)) << r;
}

}  // namespace
}  // namespace gm::screens
