// The table locator, the user-type search and the probe on real BIOS images.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "biostable/biostable.h"
#include "machine/rom.h"
#include "support/harness.h"
#include "system/state.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::test {
namespace {

namespace bt = gm::biostable;
namespace sys = gm::system;
using machine::FarPtr;

struct Image {
  const char* name;
  const char* file;  // the even half of a pair, or the one image
  const char* odd;   // null: a single image
  const char* machine_text;
  const char* date;
  FarPtr type1;
  int num_types;
  bool searched_615;
  std::optional<bool> user_type;  // unset: not known for this image
};

// A machine with the ROM image and the system-check window open, where the probe and the
// table locator write what they find.
struct CheckScreen {
  TestPc pc;
  explicit CheckScreen(std::vector<uint8_t> rom) : pc("", with_rom(std::move(rom))) {
    winlib::vid_type();
    EXPECT_EQ(winlib::open_window(&system::state.chksys), 0);
  }
  static machine::PcConfig with_rom(std::vector<uint8_t> rom) {
    machine::PcConfig config;
    config.system_rom = std::move(rom);
    return config;
  }
};

// What a scan finds, as the folder's notes record it.
const Image images[] = {
    {"IBM 5170 of 1984 (no configuration service)",
     "ibm5170-1984-even.bin",
     "ibm5170-1984-odd.bin",
     " AT computer detected",
     "01/10/84",
     {0xF000, 0xE401},
     50,
     false,
     std::nullopt},
    {"IBM 5162",
     "ibm5162-even.bin",
     "ibm5162-odd.bin",
     " XT-286 computer detected",
     "04/21/86",
     {0xF000, 0xE401},
     50,
     false,
     std::nullopt},
    {"IBM PS/2 Model 30-286",
     "ibm-ps2-m30-even.bin",
     "ibm-ps2-m30-odd.bin",
     " PS 2 Model 30 detected",
     "01/31/89",
     {0xF000, 0xE352},
     37,
     false,
     std::nullopt},
    {"IBM 5160 (no configuration service, no table)",
     "ibm5160-1982.bin",
     nullptr,
     " XT computer detected",
     "11/08/82",
     {},
     0,
     true,
     std::nullopt},
    {"AMI 286",
     "ami-286.bin",
     nullptr,
     " AT computer detected",
     "04/09/90",
     {0xF000, 0xE401},
     48,
     false,
     true},
    {"Award 286",
     "award-286.bin",
     nullptr,
     " AT computer detected",
     "11/21/90",
     {0xF000, 0xE401},
     47,
     false,
     false},
    {"486 board without 306/4/17",
     "pred1plus.bin",
     nullptr,
     " AT computer detected",
     "11/11/92",
     {0xF000, 0xE401},
     50,
     true,
     true},
    {"Acer, a chance pattern in E000",
     "acer-a1g.bin",
     nullptr,
     " AT computer detected",
     "07/01/91",
     {0xE000, 0xE245},
     2,
     false,
     std::nullopt},
};

TEST(RealRoms, ScanFindsWhatTheImagesHold) {
  GM_NEEDS_TEST_ROMS();
  for (const Image& img : images) {
    SCOPED_TRACE(img.name);
    const std::string path = test_rom(img.file);
    const machine::RomLoad rom = img.odd == nullptr
                                     ? machine::load_rom(path)
                                     : machine::load_rom_pair(path, test_rom(img.odd));
    ASSERT_TRUE(rom) << rom.error().message();
    CheckScreen screen(*rom);
    TestPc& pc = screen.pc;

    sys::checkat();
    const std::string machine_text = img.machine_text;
    EXPECT_EQ(pc.text(6 + 19, 7, static_cast<int>(machine_text.size())), machine_text);
    EXPECT_EQ(pc.text(6, 8, 21), std::string("  BIOS date  ") + img.date);

    bt::seektypes();
    bt::counttypes();
    EXPECT_EQ(bt::state.start_type_ptr, img.type1);
    EXPECT_EQ(bt::state.num_types, img.num_types);
    EXPECT_EQ(pc.text(0, 24, 12) == "searching fo", img.searched_615);

    if (img.user_type) {
      bt::findcustom();
      EXPECT_EQ(bt::state.foundcustom, *img.user_type ? 1 : 0);
    }
  }
}

// Debian's seabios package (/usr/share/seabios/bios.bin): a modern BIOS of 128 KiB that
// answers as an AT and keeps no fixed-disk table.
TEST(RealRoms, SeaBios) {
  const std::string path = "/usr/share/seabios/bios.bin";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing (package seabios)";
  const machine::RomLoad rom = machine::load_rom(path);
  ASSERT_TRUE(rom) << rom.error().message();
  CheckScreen screen(*rom);
  TestPc& pc = screen.pc;

  sys::checkat();
  EXPECT_EQ(pc.text(6 + 19, 7, 21), " AT computer detected");
  EXPECT_EQ(sys::state.at, 1);
  EXPECT_EQ(pc.text(6, 8, 22), "  BIOS date  06/23/99 ");
  bt::seektypes();
  bt::counttypes();
  EXPECT_TRUE(bt::state.start_type_ptr.null());
  EXPECT_EQ(bt::state.num_types, 0);
  EXPECT_EQ(pc.text(0, 24, 67),
            "searching for type 1 = 615 cyls 4 heads 17 spt     type 1 not found");
  bt::findcustom();
  EXPECT_EQ(bt::state.foundcustom, 0);
}

}  // namespace
}  // namespace gm::test
