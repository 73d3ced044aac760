// The built program from start to restart: an installation into a CMOS image file, the
// machine classes it tells apart from real ROM images, and a run in a real terminal that waits
// without using the processor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"
#include "support/harness.h"
#include "support/program.h"

namespace {

namespace fs = std::filesystem;
using gm::test::has;
using gm::test::kInstallDrive0;
using gm::test::lines_of;
using gm::test::Result;
using gm::test::run_geomatch;
using gm::test::slurp;
using gm::test::TempDir;
using gm::test::Tmux;
using gm::test::type_steps;

std::string roms(const std::string& name) { return gm::test::test_rom(name); }

// --- Installation into a CMOS image -------------------------------------------------------

// Keys from the title to the browser, whose first record is an AT-bus model.
const std::string to_browser = "ccc1";

// Each test builds its own desk, so the baseline comes from a program run in a fresh folder where
// at.cmos does not exist beforehand. The constructor can use just EXPECT, as gtest's ASSERT macros
// return from the function, so a failed run does not stop the test that owns the desk.
struct CmosDesk {
  TempDir dir;
  std::vector<uint8_t> fresh;  // the image as a run that installs nothing leaves it
  CmosDesk() {
    const Result r = run_geomatch({"--cmos", "at.cmos", "--keys", "ccc<Esc>"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    fresh = gm::test::read_bytes(image());
  }
  [[nodiscard]] std::string image() const { return dir.file("at.cmos"); }
};

TEST(Installation, WritesTheTypeAndChecksumIntoTheImageAndRestarts) {
  CmosDesk d;
  // Registers up to 0x2F are indexed below, in both images. Without this stop, a missing or short
  // image would be read past its end.
  ASSERT_GE(d.fresh.size(), 64u);
  // In the browser, 0 offers the highlighted model's type for drive 0, the two y's confirm it, c
  // passes the closing prompt, and the two Escapes lead out to the restart.
  const Result r =
      run_geomatch({"--cmos", "at.cmos", "--keys", to_browser + "0yyc<Esc><Esc>"}, d.dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> now = gm::test::read_bytes(d.image());
  ASSERT_EQ(now.size(), d.fresh.size());

  // Register 0x12 holds drive 0 in its high nibble and drive 1 in its low one. A nibble of 0xF
  // means the type is too large for four bits and stands in 0x19: type 17 is stored as 0xF in the
  // nibble and 17 in 0x19, while type 2 is just the nibble 2.
  const int nibble = now[0x12] >> 4;
  const int type = nibble == 0xF ? now[0x19] : nibble;
  ASSERT_GT(type, 0) << "no type for drive 0";
  EXPECT_EQ(now[0x12] & 0x0F, d.fresh[0x12] & 0x0F) << "drive 1 kept";
  // A type that fits in the nibble has no use for the extended register, so that must keep its old
  // value.
  if (nibble != 0xF) {
    EXPECT_EQ(now[0x19], d.fresh[0x19]);
  }

  // The checksum is the plain sum of registers 0x10 to 0x2D, stored high byte first: a sum of
  // 0x0123 puts 0x01 in 0x2E and 0x23 in 0x2F.
  unsigned sum = 0;
  for (int reg = 0x10; reg <= 0x2D; ++reg) sum += now[reg];
  EXPECT_EQ(now[0x2E], (sum >> 8) & 0xFF);
  EXPECT_EQ(now[0x2F], sum & 0xFF);
  // An installation may touch four registers: the two that hold the type and the two of the
  // checksum. The rest must match the baseline byte for byte.
  for (std::size_t reg = 0; reg < now.size(); ++reg) {
    if (reg == 0x12 || reg == 0x19 || reg == 0x2E || reg == 0x2F) continue;
    EXPECT_EQ(now[reg], d.fresh[reg]) << "register " << std::hex << reg;
  }

  const gm::test::TypeTable ref = gm::test::tsv_types(gm::test::data_file("at-drive-types.tsv"));
  // The table starts at type 1, so type 17 is element 16. The earlier check that the type is above
  // 0 keeps this index from wrapping round.
  const gm::test::ListedType& g = ref.listed.at(static_cast<std::size_t>(type - 1));
  EXPECT_TRUE(has(r.out, "The computer was restarted")) << r.out;
  EXPECT_TRUE(has(r.out, "  CMOS checksum: valid\n")) << r.out;
  // The line of drive 0: its type and the geometry of that type in the table.
  const std::size_t at = r.out.find("\n      0 ");
  ASSERT_NE(at, std::string::npos) << r.out;
  int drive = -1, got_type = 0, cyls = 0, heads = 0, spt = 0, wpc = 0, lzone = 0;
  // The leading newline in the search text ties the match to the start of a line, and %d skips it
  // as white space. A drive reported as "none" would convert just its number, giving 1 instead of
  // 7.
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, "%d %d %d %d %d %d %d", &drive, &got_type, &cyls,
                        &heads, &spt, &wpc, &lzone),
            7)
      << r.out;
  EXPECT_EQ(got_type, type);
  EXPECT_EQ(cyls, g.cyls);
  EXPECT_EQ(heads, g.heads);
  EXPECT_EQ(spt, g.spt);
  EXPECT_EQ(wpc, g.wpc);
  EXPECT_EQ(lzone, g.lzone);
}

TEST(Installation, ADeclinedWarningWritesNothing) {
  CmosDesk d;
  // The first y accepts the type and n turns down the second question. The script then runs out,
  // which also ends with status 0, so the unchanged image and the absent restart report are what
  // prove the refusal.
  const Result r = run_geomatch({"--cmos", "at.cmos", "--keys", to_browser + "0yn"}, d.dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(gm::test::read_bytes(d.image()), d.fresh);
  EXPECT_FALSE(has(r.out, "restarted")) << r.out;
}

// --- Machine classes ----------------------------------------------------------------------

TEST(MachineClass, ANonAtShowsItsNoticeAndTheOverrideGivesTheAtMenu) {
  TempDir dir;
  const Result notice =
      run_geomatch({"--machine", "xt", "--keys", "cc", "--screen", "-"}, dir.path());
  EXPECT_EQ(notice.status, 0) << notice.err;
  EXPECT_TRUE(has(notice.out, " XT computer detected")) << notice.out;
  EXPECT_TRUE(has(notice.out, "Your computer has been detected to be a NON AT computer."));
  EXPECT_TRUE(has(notice.out, "  press c or o to continue...")) << notice.out;

  const Result forced =
      run_geomatch({"--machine", "xt", "--keys", "cco", "--screen", "-"}, dir.path());
  EXPECT_TRUE(has(forced.out, "Manual Overide")) << forced.out;
  EXPECT_TRUE(has(forced.out, "  press c to continue...")) << forced.out;

  struct Case {
    const char* keys;
    bool table_offered;
  };
  // With "ccoc" the o overrides the notice and the next c goes on to the menu; with "ccc" the
  // notice is passed without an override, and the menu must leave out the BIOS table entry.
  for (const Case c : {Case{"ccoc", true}, Case{"ccc", false}}) {
    SCOPED_TRACE(c.keys);
    const Result menu =
        run_geomatch({"--machine", "xt", "--keys", c.keys, "--screen", "-"}, dir.path());
    EXPECT_EQ(menu.status, 0) << menu.err;
    SCOPED_TRACE(menu.out);
    EXPECT_TRUE(has(menu.out, "Find the BEST 'Standard' or 'Custom' Type"));
    EXPECT_EQ(has(menu.out, "Output the BIOS Drive Type Table"), c.table_offered);
    EXPECT_TRUE(has(menu.out, "Output Quorvex Drive Parameters"));
    EXPECT_TRUE(has(menu.out, "Display Quorvex Model # Information"));
  }
}

TEST(MachineClass, RealImagesAreClassifiedWithTheirDates) {
  GM_NEEDS_TEST_ROMS();
  struct Case {
    std::vector<std::string> rom;
    const char* detected;
    const char* date;
    bool at;
  };
  const Case cases[] = {
      {{"--rom", roms("ibm5160-1982.bin")}, " XT computer detected", "11/08/82", false},
      {{"--rom-pair", roms("ibm5162-even.bin"), roms("ibm5162-odd.bin")},
       " XT-286 computer detected",
       "04/21/86",
       true},
      {{"--rom-pair", roms("ibm-ps2-m30-even.bin"), roms("ibm-ps2-m30-odd.bin")},
       " PS 2 Model 30 detected",
       "01/31/89",
       true},
      {{"--rom-pair", roms("ibm5170-1984-even.bin"), roms("ibm5170-1984-odd.bin")},
       " AT computer detected",
       "01/10/84",
       true},
      {{"--rom", roms("ami-286.bin")}, " AT computer detected", "04/09/90", true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rom.back());
    std::vector<std::string> args = c.rom;
    args.insert(args.end(), {"--keys", "cc", "--screen", "-"});
    const Result r = run_geomatch(args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> rows = lines_of(r.out);
    // Rows 7 and 8 are indexed below, so a dump of another height has to stop the test here.
    ASSERT_EQ(rows.size(), 25u) << r.out;
    SCOPED_TRACE(r.out);
    // The class at interior (19,2) of the window whose frame starts at column 5, row 4.
    EXPECT_TRUE(has(rows[7], c.detected));
    EXPECT_TRUE(has(rows[8], std::string("BIOS date  ") + c.date));
    // The notice and the list of detected types exclude each other: each image must show the one
    // that fits its class and not the other.
    EXPECT_EQ(has(r.out, "NON AT computer"), !c.at);
    EXPECT_EQ(has(r.out, "Current Drive Types Detected"), c.at);
  }
}

// --- A real terminal ----------------------------------------------------------------------

// Processor time (user + system) a process has used so far, in seconds.
double cpu_seconds(const std::string& pid) {
  const std::string stat = slurp("/proc/" + pid + "/stat");
  // The process name stands in parentheses and may itself hold spaces or a closing parenthesis, so
  // fields are counted from the last one. Adding 2 steps over it and the space behind it.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i < 14; ++i) fields >> field;
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  // The kernel counts in clock ticks: at 100 ticks a second, 5 ticks are 0.05 seconds.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(Terminal, WaitsIdleAtTheTitleListsAndWritesTheCatalogue) {
  if (gm::test::tmux_missing()) GTEST_SKIP() << "tmux missing";
  TempDir dir;
  Tmux t("geomatch-prog-test", dir.path());
  ASSERT_TRUE(t.wait_for("$")) << t.screen();
  const std::string pid = gm::test::start_in_tmux(t, dir, "");
  ASSERT_FALSE(pid.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the title is up and waiting
  const double before = cpu_seconds(pid);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double after = cpu_seconds(pid);
  ASSERT_GE(before, 0.0);
  // The limit is 0.1 seconds of processor time over a two-second wait, about 5 percent, which a
  // polling loop without a sleep would far exceed.
  EXPECT_LT(after - before, 0.1) << "the title wait keeps the processor busy";

  t.keys("c");
  // No new text is awaited between these two keys, so a pause gives the program time to take the
  // first.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.keys("c");
  ASSERT_TRUE(t.wait_for("press c to continue")) << t.screen();
  t.keys("c");
  ASSERT_TRUE(t.wait_for("Output the BIOS Drive Type Table")) << t.screen();
  t.keys("2");
  ASSERT_TRUE(t.wait_for("Printer")) << t.screen();
  t.keys("1");
  ASSERT_TRUE(t.wait_for("BIOS Drive Types")) << t.screen();
  // Each text is the last line of one page, ending at types 16, 32 and 46. Waiting for it before
  // typing c keeps the key from arriving while the page is still being drawn.
  for (const char* last : {"16       612", "32      1024", "46      1224"}) {
    EXPECT_TRUE(t.wait_for(last)) << t.screen();
    t.keys("c");
  }
  ASSERT_TRUE(t.wait_for("Printer")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("Output Quorvex Drive Parameters")) << t.screen();
  t.keys("3");
  ASSERT_TRUE(t.wait_for("File")) << t.screen();
  t.keys("3");
  ASSERT_TRUE(t.wait_for("Enter File Name")) << t.screen();
  t.keys("CAT.TXT Enter");
  ASSERT_TRUE(t.wait_for("Printer")) << t.screen();
  t.keys("Escape");
  // Escape is also the byte that begins a terminal's function key sequences, so the gap keeps the
  // two presses apart.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("exit-0")) << t.screen();
  // The file is compared after the exit status has appeared, when the program can no longer be
  // writing it.
  EXPECT_EQ(slurp(dir.file("CAT.TXT")), gm::test::catalogue_listing_file());
  // The typed command shows the sum unevaluated, so "usable-42" can come just from the shell
  // running it. This proves that the terminal still takes input after the program has left.
  t.keys("'echo usable-$((6*7))' Enter");
  EXPECT_TRUE(t.wait_for("usable-42")) << t.screen();
}

TEST(Terminal, TheRestartReportFitsEightyColumns) {
  if (gm::test::tmux_missing()) GTEST_SKIP() << "tmux missing";
  TempDir dir;
  Tmux t("geomatch-prog-test", dir.path());
  ASSERT_TRUE(t.wait_for("$")) << t.screen();
  ASSERT_FALSE(gm::test::start_in_tmux(t, dir, " --cmos at.cmos").empty());
  // An empty string from type_steps means that every step went through; each step pairs a key with
  // the text to wait for after it.
  ASSERT_EQ(type_steps(t, kInstallDrive0), "");
  ASSERT_EQ(type_steps(t, {{"Escape", "Output Quorvex Drive"}, {"Escape", "exit-0"}}), "");
  const std::vector<std::string> rows = lines_of(t.screen());
  // Finds the first row that begins with the text. When there is none the result is empty, so the
  // comparisons below fail and show what was expected.
  const auto row_with = [&](const std::string& text) {
    for (const std::string& r : rows)
      if (r.rfind(text, 0) == 0) return r;
    return std::string();
  };
  // The heading is 79 characters long, so it fits a row of 80 without wrapping; a wrapped line
  // would be split over two rows and not match.
  EXPECT_EQ(row_with("  Drive  Type"),
            "  Drive  Type  Cylinders  Heads  Sectors per track  Write precomp  Landing zone");
  // Each drive's line whole on its row: the landing zone of drive 0 ends it.
  EXPECT_EQ(row_with("      0    31").substr(0, 79),
            "      0    31       1024     11                 17             -1          1024");
  EXPECT_EQ(row_with("      1"), "      1  none");
}

}  // namespace
