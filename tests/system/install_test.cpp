// Installing a drive type into CMOS from the dialog, and the restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "biostable/biostable.h"
#include "machine/cmos.h"
#include "machine/rom.h"
#include "services/services.h"
#include "shell/run.h"
#include "support/harness.h"
#include "system/system.h"
#include "system/test_cmos.h"
#include "winlib/window.h"

namespace gm::test {
namespace {

namespace bt = gm::biostable;
namespace sys = gm::system;
using machine::FarPtr;

// Interior (0, 0) of the installation dialog on the screen.
constexpr int set_col = 6, set_row = 9;

// The built-in machine with its type table located, and T as the best type found.
void prepare(int t) {
  winlib::vid_type();
  bt::seektypes();
  bt::counttypes();
  bt::state.found_type = static_cast<uint8_t>(t);
  // For type 0 the selection leaves the entry of an earlier model behind.
  bt::state.besttypeptr = bt::type_ptr(t == 0 ? 9 : t);
}

void run_dialog(TestPc& pc, int drive) {
  pc.run([drive] { drive == 0 ? sys::set_drivec_type() : sys::set_drived_type(); });
}

bool sum_ok(const TestCmos::Shared& s) { return TestCmos::sum(s) == TestCmos::stored_sum(s); }

struct Case {
  const char* name;
  int drive, type;
  uint8_t types_before;
  const char* keys;
  uint8_t types_after, ext0_after, ext1_after;
  bool installed;
};

const Case cases[] = {
    {"type 5 for drive 0 keeps drive 1's type", 0, 5, 0x23, "yyc", 0x53, 0, 0, true},
    {"type 47 for drive 1 goes to the extended register", 1, 47, 0x20, "yyc", 0x2F, 0, 47, true},
    {"type 15 is nibble 15 with 15 in the extended register", 0, 15, 0x20, "YYc", 0xF0, 15, 0,
     true},
    {"type 0 removes the drive", 0, 0, 0x23, "yyc", 0x03, 0, 0, true},
    {"no at the first question", 0, 5, 0x23, "n", 0x23, 0, 0, false},
    {"yes, then no at the warning", 1, 5, 0x23, "yn", 0x23, 0, 0, false},
    {"Esc is no answer", 1, 5, 0x23, "y<Esc>", 0x23, 0, 0, false},
    // An extended key is taken whole: no scan code is left behind for the browser.
    {"an extended key at the first question", 0, 5, 0x23, "<F9>", 0x23, 0, 0, false},
    {"an extended key at the warning", 1, 5, 0x23, "y<Down>", 0x23, 0, 0, false},
};

TEST(Install, WritesTheTypeAndTheChecksum) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto regs = TestCmos::at_setup(c.types_before);
    const auto before = regs->regs;
    TestPc pc(c.keys, with_cmos(regs));
    prepare(c.type);
    const uint8_t vector = c.drive == 0 ? 0x41 : 0x46;
    const FarPtr old_vector = pc.pc().get_vector(vector);

    run_dialog(pc, c.drive);
    EXPECT_EQ(pc.keys_left(), 0u);
    EXPECT_EQ(winlib::state.last_wndw, nullptr);  // both windows closed
    EXPECT_EQ(regs->regs[0x12], c.types_after);
    EXPECT_EQ(regs->regs[0x19], c.ext0_after);
    EXPECT_EQ(regs->regs[0x1A], c.ext1_after);
    EXPECT_TRUE(sum_ok(*regs));
    EXPECT_EQ(system::state.must_boot, c.installed ? 1 : 0);
    if (c.installed && c.type != 0) {
      EXPECT_EQ(pc.pc().get_vector(vector), bt::type_ptr(c.type));
    } else {
      EXPECT_EQ(pc.pc().get_vector(vector), old_vector);
    }
    if (!c.installed) {
      EXPECT_EQ(regs->regs, before);
    }
  }
}

// A type the BIOS's family refuses (47 of an Award 4.51G, which would make it load its
// defaults) is never written, even when it reaches the dialog: the error texts are shown.
TEST(Install, ATypeTheBiosRefusesIsNotWritten) {
  auto regs = TestCmos::at_setup(0x20);
  const auto before = regs->regs;
  machine::PcConfig config = with_cmos(regs);
  config.system_rom = machine::builtin_rom();
  const std::string award = "Award Modular BIOS v4.51G";
  std::copy(award.begin(), award.end(), config.system_rom.begin() + 0x3000);
  TestPc pc("yy", std::move(config));
  prepare(47);
  run_dialog(pc, 0);
  EXPECT_EQ(regs->regs, before);
  EXPECT_EQ(system::state.must_boot, 0);
  EXPECT_NE(pc.dump().find("ERROR Drive Type NOT! updated"), std::string::npos) << pc.dump();
}

TEST(Install, DialogAsksForTheType) {
  auto regs = TestCmos::at_setup(0x23);
  TestPc pc("", with_cmos(regs));  // the keys run out at the first question
  prepare(5);
  run_dialog(pc, 0);
  EXPECT_EQ(pc.text(set_col, set_row + 8, 32), " Set drive 0 type =  5  Y or N? ");
}

TEST(Install, DialogShowsTheResult) {
  auto regs = TestCmos::at_setup(0x23);
  TestPc pc("yy", with_cmos(regs));  // the keys run out at the closing prompt
  prepare(5);
  run_dialog(pc, 0);
  EXPECT_EQ(pc.text(set_col + 10, set_row + 5, 55),
            "  5   940       6      512        940      17     49.09");
  EXPECT_EQ(pc.text(set_col, set_row + 8, 21), " New type installed  ");
}

TEST(Install, TypeZeroShowsNoDrive) {
  auto regs = TestCmos::at_setup(0x20);
  TestPc pc("yy", with_cmos(regs));
  prepare(0);
  run_dialog(pc, 0);
  EXPECT_EQ(sys::state.drivec, 0);
  EXPECT_EQ(pc.text(set_col + 10, set_row + 5, 58),
            std::string(" NOT ATTACHED!") + std::string(44, ' '));
}

// When CMOS does not take the new type, what it did take is put back, so that no changed byte
// is left under a checksum that does not cover it.
TEST(Install, FailedReadBackLeavesCmosAsItWas) {
  struct Fail {
    const char* name;
    int drive, type;
    std::size_t failing_reg;
  };
  const Fail fails[] = {
      {"extended register refuses the type", 0, 47, 0x19},
      {"extended register of drive 1 refuses it", 1, 20, 0x1A},
      {"nothing can be written", 1, 5, 0x12},
  };
  for (const Fail& f : fails) {
    SCOPED_TRACE(f.name);
    auto regs = TestCmos::at_setup(0x20);
    regs->failing.insert(f.failing_reg);
    const auto before = regs->regs;
    TestPc pc("yy", with_cmos(regs));
    prepare(f.type);
    const uint8_t vector = f.drive == 0 ? 0x41 : 0x46;
    const machine::FarPtr old_vector = pc.pc().get_vector(vector);
    run_dialog(pc, f.drive);

    EXPECT_EQ(regs->regs, before);
    EXPECT_EQ(system::state.must_boot, 0);
    // The drive's vector is as it was, and the report shows the old type with its geometry.
    EXPECT_EQ(pc.pc().get_vector(vector), old_vector);
    const std::string screen = pc.dump();
    EXPECT_NE(screen.find(" Drive 0:   2   615       4      300        615      17     21.41"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("ERROR Drive Type NOT! updated"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" Please Manually install with BIOS setup routine"), std::string::npos);
  }
}

// The installation without the dialog answers what happened, and reads neither the best type
// nor its entry: the vector is set to the entry of the type it is given.
TEST(Install, AnswersWhatHappened) {
  const std::string award = "Award Modular BIOS v4.51G";
  const struct {
    const char* name;
    int drive, type;
    std::size_t failing_reg;  // 0: none
    bool award;
    sys::Installed expected;
    uint8_t types_after;
  } answers[] = {
      {"type 5 for drive 1", 1, 5, 0, false, sys::Installed::installed, 0x25},
      {"type 20 for drive 0", 0, 20, 0, false, sys::Installed::installed, 0xF0},
      {"type 0 for drive 0", 0, 0, 0, false, sys::Installed::installed, 0x00},
      {"extended register refuses the type", 0, 47, 0x19, false, sys::Installed::not_read_back,
       0x20},
      {"type 47 of an Award 4.51G", 0, 47, 0, true, sys::Installed::refused, 0x20},
  };
  for (const auto& c : answers) {
    SCOPED_TRACE(c.name);
    auto regs = TestCmos::at_setup(0x20);
    if (c.failing_reg != 0) regs->failing.insert(c.failing_reg);
    machine::PcConfig config = with_cmos(regs);
    if (c.award) {
      config.system_rom = machine::builtin_rom();
      std::copy(award.begin(), award.end(), config.system_rom.begin() + 0x3000);
    }
    TestPc pc("", std::move(config));
    bt::seektypes();
    bt::counttypes();
    bt::state.found_type = 9;
    bt::state.besttypeptr = bt::type_ptr(9);
    const uint8_t vector = c.drive == 0 ? 0x41 : 0x46;
    const FarPtr old_vector = pc.pc().get_vector(vector);

    EXPECT_EQ(sys::install(c.drive, c.type), c.expected);
    EXPECT_EQ(regs->regs[0x12], c.types_after);
    EXPECT_TRUE(sum_ok(*regs));
    const bool moved = c.expected == sys::Installed::installed && c.type != 0;
    EXPECT_EQ(pc.pc().get_vector(vector), moved ? bt::type_ptr(c.type) : old_vector);
    EXPECT_EQ(bt::state.found_type, 9);
    EXPECT_EQ(bt::state.besttypeptr, bt::type_ptr(9));
  }
}

TEST(Install, RefusedOnPs2) {
  auto regs = TestCmos::at_setup(0x20);
  const auto before = regs->regs;
  TestPc pc("yyc", with_cmos(regs));
  prepare(5);
  sys::state.ps2 = 1;
  sys::set_drivec_type();
  sys::set_drived_type();
  EXPECT_EQ(pc.keys_left(), 3u);
  EXPECT_EQ(winlib::state.first_wndw, nullptr);
  EXPECT_EQ(regs->regs, before);
}

TEST(Install, WarningText) {
  TestPc pc("n");
  winlib::vid_type();
  sys::warning();
  EXPECT_EQ(shell::state.c, 'n');
  EXPECT_EQ(winlib::state.last_wndw, nullptr);

  TestPc shown("");
  winlib::vid_type();
  shown.run(sys::warning);  // stops at the key read, the window still open
  const char* rows[] = {
      "      ***   WARNING! WARNING! WARNING! WARNING!  ****   ",
      "",
      " You are about to alter your CMOS drive setup types!!    ",
      " If you presently have hard drives installed, you may    ",
      " render these drives inaccessible by installing an invalid",
      " type.  Continue only if you are going to install the    ",
      " selected drive in THIS computer.                       ",
      "",
      " INSTALL THIS TYPE? Y or N  ",
  };
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const std::string r = rows[i];
    EXPECT_EQ(shown.text(7, 5 + i, 62), r + std::string(62 - r.size(), ' '));
  }
  EXPECT_EQ(shown.attr(7, 5), 0x4F);
}

// An installation end to end on a CMOS image file as emulators keep it.
TEST(Install, CmosImageFile) {
  TempDir dir;
  const std::string path = dir.file("cmos.bin");
  std::vector<uint8_t> image(128);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  image[0x12] = 0x20;
  uint16_t sum = 0;
  for (std::size_t r = 0x10; r <= 0x2D; ++r) sum = static_cast<uint16_t>(sum + image[r]);
  image[0x2E] = static_cast<uint8_t>(sum >> 8);
  image[0x2F] = static_cast<uint8_t>(sum & 0xFF);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
  }

  {
    machine::PcConfig config;
    auto opened = machine::open_cmos_file(path);
    ASSERT_TRUE(opened) << opened.error().message();
    config.cmos = std::move(opened->cmos);
    TestPc pc("yyc", std::move(config));
    prepare(5);
    sys::set_drived_type();
    EXPECT_EQ(system::state.must_boot, 1);
  }

  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> after{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(after.size(), image.size());
  std::vector<uint8_t> expected = image;
  expected[0x12] = 0x25;
  sum = static_cast<uint16_t>(sum + 5);
  expected[0x2E] = static_cast<uint8_t>(sum >> 8);
  expected[0x2F] = static_cast<uint8_t>(sum & 0xFF);
  EXPECT_EQ(after, expected);
}

TEST(Install, ColdBootRestartsTheMachine) {
  TestPc pc;
  const auto end = pc.run([] { sys::cold_boot(); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->reason, machine::EndReason::restart);
  EXPECT_EQ(pc.pc().restarts(), 1);
}

}  // namespace
}  // namespace gm::test
