// geomatch scan pairs the chips of a split BIOS by what they make together when their names do
// not say it: the real pairs under the names the emulators ship them with, and a pair named the
// wrong way round; a file that is a BIOS alone, and a chip without its partner, stay single.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "support/e2e.h"
#include "support/roms.h"

namespace gm::test {
namespace {

namespace fs = std::filesystem;

TEST(ScanPairs, TheEmulatorsChipNamesArePairedByContentWithTheEvenChipFirst) {
  GM_NEEDS_TEST_ROMS();
  TempDir dir;
  const std::string roms = dir.file("roms");
  fs::create_directories(roms + "/swapped");
  fs::create_directories(roms + "/lone");
  struct Copy {
    const char* from;
    const char* to;
  } copies[] = {
      {"ibm5170-1984-even.bin", "62x0820.u27"},  // PCem's IBM AT
      {"ibm5170-1984-odd.bin", "62x0821.u47"},
      {"ibm5170-1984-even.bin", "BIOS_5170_10JAN84_U27_61X9266.BIN"},  // 86Box's
      {"ibm5170-1984-odd.bin", "BIOS_5170_10JAN84_U47_61X9265.BIN"},
      {"ibm5162-even.bin", "BIOS_5162_21APR86_U34_78X7460_27256.BIN"},  // the XT-286
      {"ibm5162-odd.bin", "BIOS_5162_21APR86_U35_78X7461_27256.BIN"},
      {"ibm5160-1982.bin", "5160.bin"},              // a BIOS alone, of the chips' size
      {"ibm-ps2-m30-odd.bin", "lone/odd-chip.bin"},  // no even chip beside it
      {"ibm5170-1984-odd.bin", "swapped/at-even.bin"},
      {"ibm5170-1984-even.bin", "swapped/at-odd.bin"},
  };
  for (const Copy& c : copies) fs::copy_file(test_rom(c.from), roms + "/" + c.to);

  const Result r = run_geomatch({"scan", "--json", roms}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  using Image = std::tuple<std::string, std::string, std::string, std::string>;
  std::set<Image> images;  // files, even, paired_by, and the BIOS date found
  nlohmann::json summary;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line);
    if (j["kind"] == "summary") summary = j;
    if (j["kind"] == "skipped") {
      EXPECT_EQ(fs::path(j["files"][0]).filename(), "odd-chip.bin");
    }
    if (j["kind"] != "image") continue;
    std::string files;
    for (const auto& f : j["files"]) files += (files.empty() ? "" : " + ") + f.get<std::string>();
    images.insert({files, j.value("even", ""), j.value("paired_by", ""),
                   j["report"]["system"]["bios_date"].get<std::string>()});
  }
  auto at = [&](const std::string& name) { return roms + "/" + name; };
  const std::set<Image> want = {
      {at("62x0820.u27") + " + " + at("62x0821.u47"), at("62x0820.u27"), "content", "01/10/84"},
      {at("BIOS_5162_21APR86_U34_78X7460_27256.BIN") + " + " +
           at("BIOS_5162_21APR86_U35_78X7461_27256.BIN"),
       at("BIOS_5162_21APR86_U34_78X7460_27256.BIN"), "content", "04/21/86"},
      {at("BIOS_5170_10JAN84_U27_61X9266.BIN") + " + " + at("BIOS_5170_10JAN84_U47_61X9265.BIN"),
       at("BIOS_5170_10JAN84_U27_61X9266.BIN"), "content", "01/10/84"},
      {at("5160.bin"), "", "", "11/08/82"},
      {at("swapped/at-odd.bin") + " + " + at("swapped/at-even.bin"), at("swapped/at-odd.bin"),
       "content", "01/10/84"},
  };
  EXPECT_EQ(images, want) << r.out.substr(0, 2000);
  EXPECT_EQ(summary["images"], 5);
  EXPECT_EQ(summary["pairs"], 4);
  EXPECT_EQ(summary["skipped"], 1);

  // The text table says the same, one line a pair, where its first chip stands.
  const Result text = run_geomatch({"scan", roms}, dir.path());
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("AT computer      01/10/84 F000:E401    50 none        14 " +
                          at("62x0820.u27") + " + 62x0821.u47 (even + odd by content)\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("skipped"), std::string::npos);
  EXPECT_EQ(text.out.find("U35_78X7461_27256.BIN:"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace gm::test
