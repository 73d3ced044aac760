// geomatch scan over a folder: one line per image or pair, pairs found by their names, the
// files that are no BIOS image skipped with the reason, a summary; 500 images in one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "machine/rom.h"
#include "support/e2e.h"
#include "support/roms.h"

namespace gm::test {
namespace {

std::vector<nlohmann::json> json_lines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(ScanCommand, FiveHundredImagesPairsAndSkippedFilesInOneRun) {
  TempDir dir;
  const std::vector<uint8_t> rom = machine::builtin_rom();
  for (int i = 0; i < 500; ++i) {
    std::vector<uint8_t> img = rom;
    img[0x100] = static_cast<uint8_t>(i);  // a byte no answer depends on
    write_bytes(dir.file("img" + std::to_string(1000 + i) + ".rom"), img);
  }
  // Pairs by the patterns their names follow, each the built-in ROM split over two chips.
  std::vector<uint8_t> even, odd;
  for (std::size_t i = 0; i < rom.size(); ++i) (i % 2 == 0 ? even : odd).push_back(rom[i]);
  for (const auto& [e, o] : {std::pair{"at-even.bin", "at-odd.bin"},
                             {"AT_U27.BIN", "AT_U47.BIN"},
                             {"bios-h.bin", "bios-l.bin"}}) {
    const bool low_first = std::string(e).find("-h") != std::string::npos;
    write_bytes(dir.file(e), low_first ? odd : even);
    write_bytes(dir.file(o), low_first ? even : odd);
  }
  std::vector<uint8_t> no_jump = rom, no_date = rom;
  no_jump[0xFFF0] = 0x90;
  no_date[0xFFF7] = '-';
  write_bytes(dir.file("notes.txt"), {'h', 'i'});
  write_bytes(dir.file("nojump.bin"), no_jump);
  write_bytes(dir.file("nodate.bin"), no_date);

  const Result r = run_geomatch({"scan", "--json", dir.path()}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = json_lines(r.out);
  ASSERT_EQ(lines.size(), 500u + 3 + 3 + 1);
  std::map<std::string, std::string> skipped;
  int images = 0;
  for (const auto& l : lines) {
    EXPECT_EQ(l["schema"], "geomatch-scan");
    if (l["kind"] == "skipped")
      skipped[std::filesystem::path(l["files"][0]).filename()] = l["reason"];
    if (l["kind"] == "image") {
      ++images;
      EXPECT_EQ(l["report"]["table"]["count"], 47);
      if (l["files"].size() == 2) {
        const std::string first = std::filesystem::path(l["files"][0]).filename();
        EXPECT_TRUE(first == "at-even.bin" || first == "AT_U27.BIN" || first == "bios-l.bin")
            << first;
      }
    }
  }
  EXPECT_EQ(images, 503);
  EXPECT_NE(skipped["notes.txt"].find("not a BIOS image's"), std::string::npos);
  EXPECT_NE(skipped["nojump.bin"].find("no jump at the reset entry"), std::string::npos);
  EXPECT_NE(skipped["nodate.bin"].find("no BIOS date"), std::string::npos);
  const auto& summary = lines.back();
  EXPECT_EQ(summary["kind"], "summary");
  EXPECT_EQ(summary["images"], 503);
  EXPECT_EQ(summary["pairs"], 3);
  EXPECT_EQ(summary["skipped"], 3);
  EXPECT_FALSE(summary["by_class"].contains("AT computer detected"));
  EXPECT_EQ(summary["by_class"]["AT computer"], 503);
}

TEST(ScanCommand, TheRealImagesOneLineEachWithTheirPairs) {
  GM_NEEDS_TEST_ROMS();
  TempDir dir;
  const Result r = run_geomatch({"scan", test_roms_dir()}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line :
       {"AT computer      04/09/90 F000:E401    48 F000:D808",
        "XT computer      11/08/82 -             0 -",
        "AT computer      07/01/91 E000:E245     2 none",
        "AT computer      11/25/97 F000:E401    47 F000:44F9 ",
        "AT computer      04/21/99 F000:E401    47 F000:4533 ",
        "ibm5162-even.bin + ibm5162-odd.bin", "ibm5170-1984-even.bin + ibm5170-1984-odd.bin",
        "ibm-ps2-m30-even.bin + ibm-ps2-m30-odd.bin"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("/ibm5162-odd.bin\n"), std::string::npos);  // not also a single image
  EXPECT_NE(r.out.find("10 images (3 of them even/odd pairs), 9 with a drive-type table, 4 with a "
                       "user-definable type"),
            std::string::npos)
      << r.out;
}

// Each image's line holds what its own report says, in one scan of images whose tables differ
// only in one entry's landing zone, that differ only in whether their BIOS offers a user type,
// and of the real images: what a scan works out once for a table is never taken for another's.
TEST(ScanCommand, EachImagesLineHoldsWhatItsOwnReportSays) {
  TempDir dir;
  const std::vector<uint8_t> rom = machine::builtin_rom();
  std::vector<uint8_t> lzone = rom, no_user = rom;
  lzone[0xE411 + 12] ^= 0x01;  // type 2's landing zone: the best type of some drives
  const std::string user = "User Defined";
  const auto at = std::search(rom.begin(), rom.end(), user.begin(), user.end());
  ASSERT_NE(at, rom.end());
  no_user[static_cast<std::size_t>(at - rom.begin())] = 'X';  // its text names no user type
  write_bytes(dir.file("a.bin"), rom);
  write_bytes(dir.file("b.bin"), lzone);
  write_bytes(dir.file("c.bin"), no_user);
  write_bytes(dir.file("d.bin"), rom);
  if (!test_roms_missing())
    for (const char* name : {"ami-286.bin", "award-45-486pci.bin", "award-451g-486.bin",
                             "acer-a1g.bin", "pred1plus.bin"})
      std::filesystem::copy_file(test_rom(name), dir.file(name));

  const Result scan = run_geomatch({"scan", "--json", dir.path()}, dir.path());
  ASSERT_EQ(scan.status, 0) << scan.err;
  int images = 0;
  for (const auto& l : json_lines(scan.out)) {
    if (l["kind"] != "image") continue;
    ++images;
    const std::string file = l["files"][0];
    SCOPED_TRACE(file);
    const Result own = run_geomatch({"report", "--json", "--rom", file}, dir.path());
    ASSERT_EQ(own.status, 0) << own.err;
    const auto report = nlohmann::json::parse(own.out);
    for (const char* member : {"table", "user_type", "best"})
      EXPECT_EQ(l["report"][member], report[member]) << member;
  }
  EXPECT_EQ(images, test_roms_missing() ? 4 : 9);
}

// The files come in the order of their paths' parts (a folder's files where its name sorts,
// "a/..." before "a b/...", which bytes alone would put first); a link to a file is scanned, a
// linked folder is not entered.
TEST(ScanCommand, FilesInTheOrderOfTheirPathsParts) {
  TempDir dir;
  const std::string root = dir.path() + "/tree";
  for (const char* f :
       {"z.bin", "a.bin", "a-b/2.bin", "a b/3.bin", "a/b/5.bin", "a/1.bin", "Z/4.bin"}) {
    std::filesystem::create_directories(std::filesystem::path(root + "/" + f).parent_path());
    write_bytes(root + "/" + f, {'h', 'i'});
  }
  std::filesystem::create_symlink(root + "/a/1.bin", root + "/link.bin");
  std::filesystem::create_directory_symlink(root + "/a", root + "/link-dir");
  const Result r = run_geomatch({"scan", root}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> order;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    const auto from = line.find(root), to = line.find(": its size");
    if (line.rfind("skipped", 0) == 0 && from != std::string::npos && to != std::string::npos)
      order.push_back(line.substr(from + root.size() + 1, to - from - root.size() - 1));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Z/4.bin", "a/1.bin", "a/b/5.bin", "a b/3.bin",
                                             "a-b/2.bin", "a.bin", "link.bin", "z.bin"}))
      << r.out;
}

TEST(ScanCommand, RefusesAMissingPath) {
  TempDir dir;
  const Result r = run_geomatch({"scan", "nowhere"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("nowhere: no such file or folder"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace gm::test
