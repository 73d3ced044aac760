/*
 * Runs the whole program from its title screens on a simulated PC and checks the system check, the
 * manual override and the two ways of leaving. Each script starts with the two keys that pass the
 * titles, then adds the answers under test; when the keys run out the run stops, and the screen,
 * the recorded speaker tones and the global state are examined as they stand at that wait. Tones
 * serve as evidence of the search for a user-defined drive type: one tune for found, another for
 * not found, and silence when no search was made.
 */
#include "shell/run.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "biostable/biostable.h"
#include "services/services.h"
#include "support/files.h"
#include "support/harness.h"
#include "system/system.h"

namespace gm::shell {
namespace {

using machine::EndReason;
using machine::Tone;
using test::TestPc;

// Keys that take a run past the title and credits screens.
constexpr const char* past_titles = "cc";

// Text inside the system-check window, at an interior position.
std::string check_text(const TestPc& t, int col, int row, int len) {
  // The window's border starts at column 5, row 4, so interior cell (0, 0) is screen cell (6, 5)
  // and interior row 13 is screen row 18. The interior is 69 columns wide, which is why whole rows
  // are compared at that length.
  return t.text(6 + col, 5 + row, len);
}

machine::PcConfig machine_kind(machine::MachineKind kind) {
  machine::PcConfig config;
  config.machine = kind;
  return config;
}

// The tone the timer gives for the divisor 1193181 / f.
int hz(int f) {
  // The division drops the fraction, so the tone heard differs a little from the one asked for:
  // 2000 gives the divisor 596.
  const int divisor = 1193181 / f;
  // Adding half the divisor rounds to the nearest whole frequency: (1193181 + 298) / 596 = 2002
  // for a request of 2000.
  return (1193181 + divisor / 2) / divisor;
}

// The second number is the time units that pass while the tone sounds; 0 means the next tone
// follows with no delay. Tests compare the whole list, so order and lengths count too.
const std::vector<Tone> found_tune = {{hz(2100), 0},  {hz(2100), 5},  {hz(2000), 15},
                                      {hz(2100), 10}, {hz(2000), 15}, {hz(2100), 10},
                                      {hz(2000), 15}};
const std::vector<Tone> not_found_tune = {{hz(80), 0}, {hz(80), 40}, {hz(40), 60}};

TEST(SystemCheck, ReportsTheBuiltInAtWithItsDrivesAndTheUserType) {
  TestPc t(past_titles);
  // Inside this namespace main is the emulated program's own entry function, which can be passed
  // like any other.
  auto end = t.run(main);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->reason, EndReason::keys_ran_out);  // waiting for c or o
  SCOPED_TRACE(t.dump());
  EXPECT_EQ(check_text(t, 0, 0, 44), "                    Checking Out Your System");
  EXPECT_EQ(check_text(t, 0, 2, 17), "  Computer type -");
  EXPECT_EQ(check_text(t, 19, 2, 21), " AT computer detected");
  EXPECT_EQ(check_text(t, 0, 3, 13), "  BIOS date  ");
  EXPECT_EQ(check_text(t, 0, 4, 49), "                     Current Drive Types Detected");
  EXPECT_EQ(check_text(t, 0, 8, 9), " Drive 0:");
  EXPECT_EQ(check_text(t, 0, 11, 55), "  Searching for 'Custom' or 'User' Defined Drive Type: ");
  // Column 55 is where the 55-character search line ends, so the answer stands on the same row
  // right behind it.
  EXPECT_EQ(check_text(t, 55, 11, 11), " Detected! ");
  EXPECT_EQ(check_text(t, 0, 12, 69), std::string(69, ' '));
  EXPECT_EQ(check_text(t, 0, 13, 69), test::padded("  press c to continue...", 69));
  EXPECT_TRUE(t.attrs(6, 18, 65, 0x1F));
  EXPECT_EQ(t.pc().tones(), found_tune);
  EXPECT_EQ(system::state.at, 1);
  EXPECT_FALSE(biostable::state.start_type_ptr.null());
  EXPECT_EQ(t.pc().screen().cursor_start & 0x20, 0x20);  // hidden from the start
}

TEST(SystemCheck, PlaysTheNotFoundTuneForABiosWithoutAUserType) {
  GM_NEEDS_TEST_ROMS();
  machine::PcConfig config;
  config.system_rom = test::read_bytes(test::test_rom("award-286.bin"));
  // Without this stop, a ROM that could not be read would make the checks below say nothing about
  // this BIOS.
  ASSERT_FALSE(config.system_rom.empty());
  TestPc t(past_titles, std::move(config));
  t.run(main);
  EXPECT_EQ(check_text(t, 55, 11, 11), " NOT FOUND!");
  EXPECT_EQ(t.pc().tones(), not_found_tune);
}

TEST(SystemCheck, ExplainsANonAtMachineAndOffersTheOverride) {
  TestPc t(past_titles, machine_kind(machine::MachineKind::xt));
  t.run(main);
  SCOPED_TRACE(t.dump());
  EXPECT_EQ(check_text(t, 19, 2, 21), " XT computer detected");
  const char* notice[] = {
      "    All AT BIOS functions will be disabled, Quorvex drive info.",
      "    functions are available.",
      "    Your computer has been detected to be a NON AT computer.",
      "    If you are sure that your computer is an AT class computer",
      "    you may manually override this test by pressing 'o'.  This",
      "    override will allow this program to perform certain functions",
      "    that are specific to an AT.  Program lockup or other erratic",
      "    operation should be expected if this override is in error.",
  };
  // The notice fills interior rows 4 to 11. Each is compared over the full 69 columns, so
  // leftovers from other text would be noticed.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(check_text(t, 0, 4 + i, 69), test::padded(notice[i], 69));
  }
  EXPECT_EQ(check_text(t, 0, 13, 69), test::padded("  press c or o to continue...", 69));
  EXPECT_TRUE(biostable::state.start_type_ptr.null());  // no table looked for
  // No tone at all shows that the search for a user type did not run either.
  EXPECT_TRUE(t.pc().tones().empty());
}

TEST(SystemCheck, OverrideOnANonAtLocatesTheTableAndSearches) {
  TestPc t(std::string(past_titles) + "o", machine_kind(machine::MachineKind::xt));
  t.run(main);
  SCOPED_TRACE(t.dump());
  // The label's 14 letters are followed by 10 blanks, which must wipe the rest of "XT computer
  // detected" from the same place.
  EXPECT_EQ(check_text(t, 18, 2, 24), "Manual Overide          ");
  EXPECT_EQ(check_text(t, 0, 4, 49), "                     Current Drive Types Detected");
  // Row 10 held the seventh notice line and receives no new text after the override, so only
  // clearing can make it blank.
  EXPECT_EQ(check_text(t, 0, 10, 69), std::string(69, ' '));  // notice text gone
  EXPECT_EQ(check_text(t, 0, 13, 69), test::padded("  press c to continue...", 69));
  EXPECT_EQ(system::state.at, 1);
  EXPECT_EQ(state.overide, 1);
  EXPECT_FALSE(biostable::state.start_type_ptr.null());
  EXPECT_EQ(biostable::state.num_types, 47);
  EXPECT_EQ(t.pc().tones(), found_tune);
}

TEST(SystemCheck, OverrideOnAnAtRepeatsTheSearch) {
  TestPc t(std::string(past_titles) + "O");
  t.run(main);
  EXPECT_EQ(check_text(t, 18, 2, 24), "Manual Overide          ");
  // The search runs once on entry and again after the O, so the same tune is expected two times in
  // a row.
  std::vector<Tone> twice = found_tune;
  twice.insert(twice.end(), found_tune.begin(), found_tune.end());
  EXPECT_EQ(t.pc().tones(), twice);
}

// A BIOS without 306/4/17 makes the table search write on the bottom line: the messages stay
// there and nothing of the system-check screen moves.
TEST(SystemCheck, TableSearchMessagesStayOnTheBottomLine) {
  const std::string searching = "searching for type 1 = 615 cyls 4 heads 17 spt";
  const std::string not_found = searching + "     type 1 not found";
  const std::string seabios = "/usr/share/seabios/bios.bin";  // Debian's, installed with the tools
  struct Case {
    std::string rom;  // a path, or the name of a real test image
    std::optional<machine::MachineKind> kind;
    const char* keys;  // after the titles
    const char* date;
    // Refers to one of the two strings above, so they have to outlive the table.
    const std::string& bottom;
    // Set for the cases that send "o", where the override label replaces the detected computer
    // type.
    bool override_label;
  };
  // The case that expects only the searching text has its type 1 found; the others also get the
  // "not found" part on the same line.
  const Case cases[] = {
      {seabios, std::nullopt, "", "06/23/99", not_found, false},
      {seabios, machine::MachineKind::xt, "o", "06/23/99", not_found, true},
      {"pred1plus.bin", std::nullopt, "", "11/11/92", searching, false},
      {"ibm5160-1982.bin", std::nullopt, "o", "11/08/82", not_found, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rom + " keys " + c.keys);
    // A leading slash marks a complete path; other names are looked up among the test images and
    // passed over when those are missing.
    const bool real = c.rom[0] != '/';
    if (real && test::test_roms_missing()) continue;
    machine::PcConfig config;
    config.system_rom = test::read_bytes(real ? test::test_rom(c.rom) : c.rom);
    ASSERT_FALSE(config.system_rom.empty());
    config.machine = c.kind;
    TestPc t(std::string(past_titles) + c.keys, std::move(config));
    t.run(main);
    SCOPED_TRACE(t.dump());
    // Running past the end of the bottom line would scroll the screen up by a row. The title on
    // row 1 and the four window corners at fixed cells would then no longer match.
    EXPECT_EQ(t.text(30, 1, 21), "GEOMATCH.EXE  ver 1.2");
    EXPECT_EQ(t.ch(5, 4), 0xC9);
    EXPECT_EQ(t.ch(75, 4), 0xBB);
    EXPECT_EQ(t.ch(5, 20), 0xC8);
    EXPECT_EQ(t.ch(75, 20), 0xBC);
    EXPECT_EQ(check_text(t, 0, 0, 44), "                    Checking Out Your System");
    EXPECT_EQ(check_text(t, 0, 2, 18), "  Computer type - ");
    if (c.override_label) {
      EXPECT_EQ(check_text(t, 18, 2, 24), "Manual Overide          ");
    }
    EXPECT_EQ(check_text(t, 0, 3, 69), test::padded(std::string("  BIOS date  ") + c.date, 69));
    EXPECT_EQ(check_text(t, 0, 4, 49), "                     Current Drive Types Detected");
    EXPECT_EQ(check_text(t, 0, 8, 9), " Drive 0:");
    EXPECT_EQ(check_text(t, 0, 9, 9), " Drive 1:");
    EXPECT_EQ(check_text(t, 0, 11, 54), "  Searching for 'Custom' or 'User' Defined Drive Type:");
    EXPECT_EQ(check_text(t, 0, 13, 69), test::padded("  press c to continue...", 69));
    // The rows between the window's bottom border on row 20 and the message line on row 24 must
    // stay empty.
    for (int row = 21; row < 24; ++row) EXPECT_EQ(t.row(row), std::string(80, ' ')) << row;
    // Padding to 80 columns also proves that nothing follows the expected message, such as an
    // unexpected "type 1 not found".
    EXPECT_EQ(t.row(24), test::padded(c.bottom, 80));
  }
  // Placed after the loop so that the cases with a complete path are checked even when the test
  // images are missing.
  GM_NEEDS_TEST_ROMS();  // for the cases of the real images
}

TEST(SystemCheck, IgnoresEscAndExtendedKeys) {
  // End and F9 send the scan codes 4Fh ('O') and 43h ('C').
  TestPc t(std::string(past_titles) + "<Esc><End><F9>x<Enter>",
           machine_kind(machine::MachineKind::xt));
  auto end = t.run(main);
  ASSERT_TRUE(end.has_value());
  // All keys were read and the program is still waiting, so none of them was taken as an answer.
  // The XT is used because it offers both c and o.
  EXPECT_EQ(t.keys_left(), 0u);
  EXPECT_EQ(state.overide, 0);
  EXPECT_EQ(system::state.at, 0);
  EXPECT_EQ(check_text(t, 0, 13, 29), "  press c or o to continue...");
}

TEST(SystemCheck, TheOverrideLeadsToTheAtMenuAndItsLabelIsCleared) {
  TestPc t(std::string(past_titles) + "oc", machine_kind(machine::MachineKind::xt));
  t.run(main);
  SCOPED_TRACE(t.dump());
  // The AT menu: its second selection is the BIOS table listing.
  EXPECT_EQ(t.text(20, 7, 32), "Output the BIOS Drive Type Table");
  EXPECT_EQ(state.overide, 0);  // cleared at the hand-over
  // The override flag is dropped, but at keeps the 1 that the override gave it.
  EXPECT_EQ(system::state.at, 1);
}

TEST(Exit, ReturnsToDosWithTheCursorBackAtColumnTwoRow23) {
  TestPc t(std::string(past_titles) + "c<Esc>");
  // Gives the cursor a known shape before the program hides it, so the checks after the exit can
  // tell that this shape came back.
  t.run([] { machine::pc().set_cursor_shape(6, 7); });
  auto end = t.run(main);
  // No value means main returned normally; a restart would have ended the run with a reason.
  EXPECT_FALSE(end.has_value());
  const machine::ScreenView s = t.pc().screen();
  EXPECT_EQ(s.cursor_start, 6);
  EXPECT_EQ(s.cursor_stop, 7);
  EXPECT_EQ(s.cursor_col, 2);
  EXPECT_EQ(s.cursor_row, 23);
  EXPECT_EQ(t.pc().restarts(), 0);
  // The same cells hold the restart notice in the next test, so here they show that it was not
  // displayed.
  EXPECT_NE(t.text(29, 11, 21), "   System will now   ");
}

TEST(Exit, RestartsAfterAnInstallationWithTheNotice) {
  TestPc t(std::string(past_titles) + "c<Esc>");
  auto end = t.run([] {
    // Setting the flag by hand stands in for an installation, so Esc at the menu leads to the
    // restart instead of a plain return.
    system::state.must_boot = 1;
    main();
  });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->reason, EndReason::restart);
  SCOPED_TRACE(t.dump());
  EXPECT_EQ(t.text(29, 11, 21), "   System will now   ");
  EXPECT_EQ(t.text(29, 12, 20), "       Reboot!      ");
  // In a text attribute 0x8C is the blink bit plus bright red on black.
  EXPECT_TRUE(t.attrs(29, 11, 21, 0x8C));
  EXPECT_TRUE(t.attrs(29, 12, 20, 0x8C));
  EXPECT_EQ(t.text(29, 10, 20), "       QUORVEX!     ");
  EXPECT_FALSE(t.attrs(29, 10, 20, 0x8C));  // standard output keeps the screen's attributes
  EXPECT_EQ(t.pc().restarts(), 1);
  // Taken from the power-on that follows the restart: the stored setup still passes its checksum,
  // and the first drive is type 2 with 615 cylinders.
  const machine::PowerOnReport& report = t.pc().last_power_on();
  EXPECT_TRUE(report.checksum_ok);
  EXPECT_EQ(report.drive_type[0], 2);
  EXPECT_EQ(report.geometry[0].cyls, 615);
}

}  // namespace
}  // namespace gm::shell
