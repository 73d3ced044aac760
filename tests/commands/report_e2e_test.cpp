// geomatch report from the command line: its answers, and refusals before anything is read or
// written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "machine/rom.h"
#include "support/e2e.h"

namespace gm::test {
namespace {

TEST(ReportCommand, AnswersForAModelAGeometryAndADiskImage) {
  TempDir dir;
  const Result model = run_geomatch({"report", "--model", "QX1240a"}, dir.path());
  EXPECT_EQ(model.status, 0) << model.err;
  EXPECT_NE(model.out.find("type 1 (306/4/17) at F000:E401, 47 types"), std::string::npos)
      << model.out;
  EXPECT_NE(
      model.out.find(
          "1240a                AT-BUS      1476   6  45   204.04   46  1224  15  17   159.81"),
      std::string::npos)
      << model.out;

  const Result mfm =
      run_geomatch({"report", "--geometry", "615/4/17", "--interface", "mfm"}, dir.path());
  EXPECT_EQ(mfm.status, 0) << mfm.err;
  EXPECT_NE(mfm.out.find("MFM          615   4  17    21.41    6   615   4  17    21.41"),
            std::string::npos)
      << mfm.out;

  ASSERT_EQ(std::system(("qemu-img create -q -f vpc " + dir.file("d.vhd") + " 20M").c_str()), 0);
  const Result disk = run_geomatch({"report", "--disk-image", "d.vhd", "--json"}, dir.path());
  EXPECT_EQ(disk.status, 0) << disk.err;
  EXPECT_NE(disk.out.find("\"drive_from\":\"disk image d.vhd (VHD footer: 603/4/17)\""),
            std::string::npos)
      << disk.out;
}

// A disk image whose header gives 615/4/17 and whose partitions were made with 16 heads and 63
// sectors per track: the report says what the best type makes of them, and gives the lines of
// the emulators' configurations.
TEST(ReportCommand, WhatTheEmulatorsMakeOfTheBestTypeOnADiskImage) {
  TempDir dir;
  constexpr uint32_t kData = 615 * 4 * 17 * 512, kHeader = 4096;
  std::vector<uint8_t> b(kHeader + kData, 0);
  const auto le = [&b](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  le(8, kHeader);  // an HDI header: its size, the data's, the sector's, then S, H, C
  le(12, kData);
  le(16, 512);
  le(20, 17);
  le(24, 4);
  le(28, 615);
  const std::vector<uint8_t> first = partitioned_sector(41, 16, 63);  // cylinders 0-40
  std::copy(first.begin(), first.end(), b.begin() + kHeader);
  write_bytes(dir.file("d.hdi"), b);
  const Result text = run_geomatch({"report", "--disk-image", "d.hdi"}, dir.path());
  EXPECT_EQ(text.status, 0) << text.err;
  for (const char* line :
       {"\nPartitions           made with 16 heads and 63 sectors per track\n",
        " on this disk  the partitions were made with 16 heads and 63 sectors per track: this "
        "type reads them at the wrong sectors\n",
        "\n86Box                [Hard disks] hdd_01_parameters = 17, 4, 615, 0, ide\n"})
    EXPECT_NE(text.out.find(line), std::string::npos) << line << "\nin\n" << text.out;
  const Result json = run_geomatch({"report", "--disk-image", "d.hdi", "--json"}, dir.path());
  EXPECT_EQ(json.status, 0) << json.err;
  const auto disk = nlohmann::json::parse(json.out)["disk"];
  EXPECT_EQ(disk["partitions"]["heads"], 16);
  EXPECT_EQ(disk["partitions"]["spt"], 63);
  ASSERT_EQ(disk["fit"].size(), 1u);
  EXPECT_EQ(disk["configuration"]["chdman"], "chdman createhd -o disk.chd -chs 615,4,17");
}

// File names of any length stand whole on their lines, in report and in scan.
TEST(ReportCommand, ALongFileNameStandsWholeOnItsLine) {
  TempDir dir;
  const std::string folder = dir.file(std::string(120, 'd')) + "/" + std::string(120, 'e');
  std::filesystem::create_directories(folder);
  const std::string rom = folder + "/" + std::string(60, 'f') + ".bin";
  write_bytes(rom, machine::builtin_rom());

  const Result report = run_geomatch({"report", "--rom", rom}, dir.path());
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_NE(report.out.find("\nMachine              --rom " + rom + "\nComputer type"),
            std::string::npos)
      << report.out;

  const Result scan = run_geomatch({"scan", folder}, dir.path());
  EXPECT_EQ(scan.status, 0) << scan.err;
  EXPECT_NE(scan.out.find(" " + rom + "\n\n1 images"), std::string::npos) << scan.out;
}

// A file name of any bytes goes into every JSON output as valid JSON: as ISO 8859-1, with the
// member that says so, from which the name's bytes come back.
TEST(ReportCommand, NamesThatAreNotUtf8InEveryJsonOutput) {
  TempDir dir;
  const std::string bad = "bad\xff\xfe";  // not UTF-8, and no two bytes of ISO 8859-1 either
  const std::string latin1 = "bad\xc3\xbf\xc3\xbe";
  write_bytes(dir.file(bad + ".bin"), machine::builtin_rom());
  write_bytes(dir.file(bad + ".nvr"), std::vector<uint8_t>(128, 0));
  write_bytes(dir.file(bad + ".txt"), {'h', 'i'});
  ASSERT_EQ(std::system(("qemu-img create -q -f vpc '" + dir.file(bad + ".vhd") + "' 20M").c_str()),
            0);
  struct Case {
    std::vector<std::string> args;
    const char* member;  // where the name stands; KEY_latin1 beside it
  } cases[] = {
      {{"report", "--json", "--rom", bad + ".bin"}, "/machine"},
      {{"report", "--json", "--cmos", bad + ".nvr"}, "/cmos/file"},
      {{"report", "--json", "--disk-image", bad + ".vhd"}, "/drive_from"},
      {{"scan", "--json", bad + ".bin"}, "/report/machine"},
      {{"scan", "--json", bad + ".txt"}, "/files/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Result r = run_geomatch(c.args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(lines_of(r.out).front());  // throws if invalid
    const std::string member = c.member;
    const std::string name = j.at(nlohmann::json::json_pointer(member));
    EXPECT_TRUE(has(name, latin1)) << name;
    if (member.rfind("/files/", 0) == 0) {
      EXPECT_EQ(j["files_latin1"], nlohmann::json::parse("[true]"));
    } else {
      EXPECT_EQ(j.at(nlohmann::json::json_pointer(member + "_latin1")), true);
    }
  }
  // A whole scan of the folder: every line parses, the summary too.
  const Result scan = run_geomatch({"scan", "--json", "."}, dir.path());
  EXPECT_EQ(scan.status, 0) << scan.err;
  const std::vector<std::string> lines = lines_of(scan.out);
  for (const std::string& line : lines) EXPECT_TRUE(nlohmann::json::accept(line)) << line;
  EXPECT_EQ(nlohmann::json::parse(lines.back())["kind"], "summary");
}

// Control codes from a ROM (the BIOS date bytes) and from file names reach no terminal raw: the
// text of report and cmos and the commands' errors show them as \xNN.
TEST(ReportCommand, TerminalControlsFromRomsAndNamesAreShownEscaped) {
  TempDir dir;
  std::vector<uint8_t> rom = machine::builtin_rom();
  const std::string date =
      "\x1b"
      "c/\x1b]0;X";  // a reset, and the start of a title change
  std::copy(date.begin(), date.end(), rom.end() - 0x10000 + 0xFFF5);
  const std::string red = "\x1b[31m";
  write_bytes(dir.file(red + ".bin"), rom);
  write_bytes(dir.file(red + ".nvr"), std::vector<uint8_t>(128, 0));
  const std::vector<std::string> runs[] = {
      {"report", "--rom", red + ".bin", "--cmos", red + ".nvr", "--model", "1240a"},
      {"cmos", red + ".nvr"},
      {"report", "--cmos", red + "none.nvr"},
      {"report", "--disk-image", red + "none.vhd"},
      {"cmos", red + "none.nvr"},
      {"scan", red + "none"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[1] + " " + args.back());
    const Result r = run_geomatch(args, dir.path());
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_TRUE(has(r.out + r.err, "\\x1b[31m")) << r.out << r.err;
  }
  const Result report = run_geomatch(runs[0], dir.path());
  EXPECT_TRUE(has(report.out, "BIOS date            \\x1bc/\\x1b]0;X ")) << report.out;
}

TEST(ReportCommand, RefusesUnusableRequestsAndWritesNothing) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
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
    SCOPED_TRACE(c.args.back());
    const Result r = run_geomatch(c.args, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace gm::test
