// The BIOS type listing: screen pages and their pauses, Esc, the printer and file layouts, the
// numbering of skipped entries and the walk's stop at the end of the ROM segment.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "biostable/biostable.h"
#include "machine/disk_entry.h"
#include "machine/rom.h"
#include "screens/screens.h"
#include "services/services.h"
#include "support/files.h"
#include "support/harness.h"

namespace gm {
namespace {

using test::slurp;
using test::TempDir;
using test::TestPc;

// Type numbers of the entry lines visible on the screen, top to bottom.
std::vector<int> types_on_screen(const TestPc& t) {
  std::vector<int> types;
  for (int r = 0; r < 25; ++r) {
    int n = 0, cyls = 0;
    char tail = 0;
    const std::string row = t.row(r);
    if (row.compare(0, 3, "   ") == 0 &&
        std::sscanf(row.c_str(), "%d %d %c", &n, &cyls, &tail) == 3)
      types.push_back(n);
  }
  return types;
}

std::vector<int> range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

// One table entry of a test ROM.
struct Entry {
  int cyls, heads, wpc, control, lzone, spt;
};

// A 64 KiB F000 image of zeros holding entries from offset `at` on.
std::vector<uint8_t> rom_with(uint16_t at, const std::vector<Entry>& entries) {
  std::vector<uint8_t> rom(0x10000, 0);
  std::size_t o = at;
  for (const Entry& e : entries) {
    machine::DiskEntry d;
    d.cyls = static_cast<int16_t>(e.cyls);
    d.heads = static_cast<uint8_t>(e.heads);
    d.wpc = static_cast<int16_t>(e.wpc);
    d.control = static_cast<uint8_t>(e.control);
    d.lzone = static_cast<int16_t>(e.lzone);
    d.spt = static_cast<uint8_t>(e.spt);
    for (uint8_t b : machine::encode_disk_entry(d)) rom[o++] = b;
  }
  return rom;
}

machine::PcConfig with_rom(std::vector<uint8_t> rom, const TempDir& dir) {
  return test::files_in(dir, std::move(rom));
}

machine::PcConfig with_rom_file(const std::string& name, const TempDir& dir) {
  return with_rom(machine::load_rom(test::test_rom(name)).value(), dir);
}

machine::PcConfig builtin(const TempDir& dir) { return with_rom({}, dir); }

// The printer and file layout of one type line, with the PC's line end.
std::string paper_line(int n, int cyls, int heads, int wpc, int lzone, int spt) {
  const double sectors = double(cyls) * heads * spt;
  char buf[128];
  std::snprintf(buf, sizeof buf,
                "  %2d      %4d      %2d       %4d       %4d       %2d     %6.2f    %9.0f\r\n", n,
                cyls, heads, wpc, lzone, spt, sectors * 512 / 1000000, sectors);
  return buf;
}

const std::string paper_heading =
    "\r\n                           BIOS Drive Types\r\n\r\n"
    "   Drive                     Write      Landing                           Total\r\n"
    "   Type    Cyls    Heads    Precomp      Zone    Sectors     Meg         Sectors\r\n"
    "________________________________________________________________________________\r\n";

// The 47 types of the built-in ROM, from the machine facts it was made from.
std::string builtin_paper_lines() {
  std::ifstream tsv(test::data_file("at-drive-types.tsv"));
  std::string line, lines;
  while (std::getline(tsv, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("type", 0) == 0) continue;
    int n, cyls, heads, rwc, wpc, ecc, lzone, spt;
    unsigned control;
    char timeouts[16];
    if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %x %15s %d %d", &n, &cyls, &heads, &rwc, &wpc,
                    &ecc, &control, timeouts, &lzone, &spt) == 10)
      lines += paper_line(n, cyls, heads, wpc, lzone, spt);
  }
  return lines;
}

enum class Dest { printer, file };

// Runs the listing to the printer or to a file; returns what arrived there.
std::string list_to(Dest dest, machine::PcConfig config, const TempDir& dir) {
  TestPc t("", std::move(config));
  biostable::seektypes();
  if (dest == Dest::printer) {
    screens::state.printer = 1;
    EXPECT_EQ(t.run(screens::printtypes), std::nullopt) << "no pause when printing";
    return slurp(dir.file(test::printer_file));
  }
  shell::state.file = 1;
  screens::state.out = t.pc().file_create("LIST.TXT");
  EXPECT_GE(screens::state.out, 0);
  EXPECT_EQ(t.run(screens::printtypes), std::nullopt) << "no pause when writing a file";
  t.pc().file_close(screens::state.out);
  return slurp(dir.file("LIST.TXT"));
}

TEST(TypeListing, ScreenPagesOfSixteenWithPausesAndFinalPrompt) {
  struct Case {
    const char* rom;  // nullptr: the built-in ROM
    const char* keys;
    std::vector<int> shown;
    bool finished;
  };
  const Case cases[] = {
      {nullptr, "", range(1, 16), false},
      {nullptr, "c", range(17, 32), false},
      {nullptr, "cC", range(33, 47), false},
      {nullptr, "ccc", range(33, 47), true},
      // Type 48 of this BIOS fails the plausibility test: it is left out but keeps its number,
      // so the last page holds type 49 alone (the pause after 48 still comes).
      {"ami-286.bin", "cc", range(33, 47), false},
      {"ami-286.bin", "ccc", {49}, false},
      {"ami-286.bin", "cccc", {49}, true},
  };
  for (const Case& c : cases) {
    if (c.rom != nullptr && test::test_roms_missing()) continue;
    SCOPED_TRACE(std::string(c.rom ? c.rom : "built-in") + " keys '" + c.keys + "'");
    TempDir dir;
    TestPc t(c.keys, c.rom ? with_rom_file(c.rom, dir) : builtin(dir));
    biostable::seektypes();
    const auto ended = t.run(screens::printtypes);
    EXPECT_EQ(ended == std::nullopt, c.finished) << t.dump();
    EXPECT_EQ(types_on_screen(t), c.shown) << t.dump();
    EXPECT_EQ(t.text(0, 1, 44), "                            BIOS Drive Types");
    if (!c.finished) {
      EXPECT_NE(t.dump().find(" press c to continue..."), std::string::npos);
    }
  }
  GM_NEEDS_TEST_ROMS();  // for the cases of the real BIOS
}

TEST(TypeListing, ScreenLineLayout) {
  TempDir dir;
  TestPc t("", builtin(dir));
  biostable::seektypes();
  t.run(screens::printtypes);
  const std::string type1 =
      "    1       306       4        128        305       17      10.65        20808";
  const std::string type15 =
      "   15         0       0          0          0        0       0.00            0";
  bool seen1 = false, seen15 = false;
  for (int r = 0; r < 25; ++r) {
    seen1 = seen1 || t.row(r).rfind(type1, 0) == 0;
    seen15 = seen15 || t.row(r).rfind(type15, 0) == 0;
  }
  EXPECT_TRUE(seen1) << t.dump();
  EXPECT_TRUE(seen15) << "the reserved all-zero type is listed as zeros\n" << t.dump();
}

TEST(TypeListing, EscAtAPauseStopsAtOnce) {
  TempDir dir;
  TestPc t("<Esc>", builtin(dir));
  biostable::seektypes();
  // The run returns: no further page and no final prompt waits for a key.
  EXPECT_EQ(t.run(screens::printtypes), std::nullopt);
  EXPECT_EQ(shell::state.quit, 1);
  EXPECT_EQ(types_on_screen(t), range(1, 16)) << t.dump();
}

TEST(TypeListing, PrinterAndFileGetTheirLayoutByteForByte) {
  const std::string expected = paper_heading + builtin_paper_lines() + "\f";
  ASSERT_NE(builtin_paper_lines().find(paper_line(15, 0, 0, 0, 0, 0)), std::string::npos);
  for (Dest dest : {Dest::printer, Dest::file}) {
    SCOPED_TRACE(dest == Dest::printer ? "printer" : "file");
    TempDir dir;
    EXPECT_EQ(list_to(dest, builtin(dir), dir), expected);
  }
}

TEST(TypeListing, RealBiosKeepsTheNumberOfASkippedEntry) {
  GM_NEEDS_TEST_ROMS();
  TempDir dir;
  const std::string got = list_to(Dest::printer, with_rom_file("ami-286.bin", dir), dir);
  // Types 1-47 are the AT table; 48 is skipped; 49 has cylinders but no heads.
  const std::string expected =
      paper_heading + builtin_paper_lines() + paper_line(49, 24768, 0, 6242, 26496, 0) + "\f";
  EXPECT_EQ(got, expected);
}

// A table whose last entry fills the last 16 bytes of the segment, followed (at F000:0000,
// where a 16-bit offset would wrap to) by one more plausible entry and then the table's end.
TEST(TypeListing, WalkStopsAtTheEndOfTheRomSegment) {
  std::vector<Entry> table = {{306, 4, 128, 0, 305, 17}};
  for (int n = 2; n <= 60; ++n) table.push_back({100 + n, 2, -1, 0, 100 + n, 17});
  table[19] = {400, 120, -1, 0, 400, 17};  // type 20: 120 heads, not a drive type
  const auto last = static_cast<uint16_t>(0xFFF0 - 16 * (table.size() - 1));
  auto rom = rom_with(last, table);
  const auto tail = rom_with(0, {{700, 7, -1, 0, 700, 17}, {0, 0, 0, 0xFF, 0, 0}});
  std::copy(tail.begin(), tail.begin() + 32, rom.begin());

  TempDir dir;
  const std::string got = list_to(Dest::printer, with_rom(rom, dir), dir);
  std::string expected = paper_heading + paper_line(1, 306, 4, 128, 305, 17);
  for (int n = 2; n <= 60; ++n) {
    if (n != 20) expected += paper_line(n, 100 + n, 2, -1, 100 + n, 17);
    if (n == 50) expected += "\f";  // the first printer page ends after type 50
  }
  expected += "\f";
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.find(" 700 "), std::string::npos) << "read past the end of the segment";
}

TEST(TypeListing, WithoutATableOnlyHeadingsAndTheEnd) {
  TempDir dir;
  {
    TestPc t("", builtin(dir));
    screens::state.printer = 1;  // the table was never located: start_type_ptr stays null
    EXPECT_EQ(t.run(screens::printtypes), std::nullopt);
  }
  EXPECT_EQ(slurp(dir.file(test::printer_file)), paper_heading + "\f");
}

}  // namespace
}  // namespace gm
