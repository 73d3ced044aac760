// geomatch report from the command line: its answers, and refusals before anything is read or
// written.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/e2e_support.h"
#include "machine/rom.h"

namespace gm::test {
namespace {

TEST(ReportCommand, AnswersForAModelAGeometryAndADiskImage) {
  TempDir dir;
  const Result model = run_geomatch({"report", "--model", "QX1240a"}, dir.path());
  EXPECT_EQ(model.status, 0) << model.err;
  EXPECT_NE(model.out.find("type 1 (306/4/17) at F000:E401, 47 types"), std::string::npos)
      << model.out;
  // The sizes are in millions of bytes: 1476 * 6 * 45 sectors of 512 bytes are 204.04, and 1224 *
  // 15 * 17 are 159.81. Column widths are part of the expected text, so a change of layout fails
  // here too.
  EXPECT_NE(
      model.out.find(
          "1240a                AT-BUS      1476   6  45   204.04   46  1224  15  17   159.81"),
      std::string::npos)
      << model.out;

  const Result mfm =
      run_geomatch({"report", "--geometry", "615/4/17", "--interface", "mfm"}, dir.path());
  EXPECT_EQ(mfm.status, 0) << mfm.err;
  // 615 * 4 * 17 sectors of 512 bytes are 21411840 bytes, shown as 21.41.
  EXPECT_NE(mfm.out.find("MFM          615   4  17    21.41    6   615   4  17    21.41"),
            std::string::npos)
      << mfm.out;

  // The image is made by its full path but named d.vhd in the report, which runs in the same
  // folder. 603/4/17 is the geometry that qemu-img writes for 20 MiB.
  ASSERT_EQ(std::system(("qemu-img create -q -f vpc " + dir.file("d.vhd") + " 20M").c_str()), 0);
  const Result disk = run_geomatch({"report", "--disk-image", "d.vhd", "--json"}, dir.path());
  EXPECT_EQ(disk.status, 0) << disk.err;
  EXPECT_NE(disk.out.find("\"drive_from\":\"disk image d.vhd (VHD footer: 603/4/17)\""),
            std::string::npos)
      << disk.out;
}

// File names of any length stand whole on their lines, in report and in scan.
TEST(ReportCommand, ALongFileNameStandsWholeOnItsLine) {
  TempDir dir;
  // Two folder names of 120 characters and a file name of 64 make a path of over 300, while each
  // single name stays under the usual limit of 255 bytes.
  const std::string folder = dir.file(std::string(120, 'd')) + "/" + std::string(120, 'e');
  std::filesystem::create_directories(folder);
  const std::string rom = folder + "/" + std::string(60, 'f') + ".bin";
  // The built-in ROM serves as the content, so that both commands have a usable image to read.
  write_bytes(rom, machine::builtin_rom());

  const Result report = run_geomatch({"report", "--rom", rom}, dir.path());
  EXPECT_EQ(report.status, 0) << report.err;
  // The newline before and the start of the next line after the path show that it was neither cut
  // nor wrapped.
  EXPECT_NE(report.out.find("\nMachine              --rom " + rom + "\nComputer type"),
            std::string::npos)
      << report.out;

  const Result scan = run_geomatch({"scan", folder}, dir.path());
  EXPECT_EQ(scan.status, 0) << scan.err;
  // The path must end its line, and the total of 1 shows that scan found the file in the folder
  // and counted it once.
  EXPECT_NE(scan.out.find(" " + rom + "\n\n1 images"), std::string::npos) << scan.out;
}

TEST(ReportCommand, RefusesUnusableRequestsAndWritesNothing) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    // A part of the error message that tells this refusal from the others, since all of them end
    // with status 2.
    std::string reason;
  } cases[] = {
      {{"report", "--model", "QX9999z"}, "no such model"},
      {{"report", "--cmos", "none.cmos"}, "creates none"},
      {{"report", "--interface", "mfm"}, "--interface is the interface"},
      {{"report", "--geometry", "615/4"}, "expected CYLINDERS/HEADS/SECTORS"},
      {{"report", "--geometry", "615/0/17"}, "heads must be"},
      {{"report", "--model", "1240a", "--geometry", "615/4/17"}, "cannot be used together"},
      {{"report", "--disk-image", "none.vhd"}, "none.vhd"},
      {{"report", "--keys", "ccc"}, "unknown option --keys"},
  };
  for (const Case& c : cases) {
    // Labels a failure with the last argument, which is the refused value or option in most of the
    // cases.
    SCOPED_TRACE(c.args.back());
    const Result r = run_geomatch(c.args, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  // All cases share the folder, so one look at the end covers every run: a file left by any of
  // them would still be there.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace gm::test
