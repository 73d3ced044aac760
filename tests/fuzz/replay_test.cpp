// The fuzz targets as ordinary tests: every saved finding (fuzz/findings/TARGET/*) is run
// again, and each target is seen to reach the program on a real input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "machine/cmos.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/roms.h"

namespace gm::fuzz {
namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST(FuzzTargets, EachRunsTheProgramOnARealInput) {
  GM_NEEDS_TEST_ROMS();
  const auto rom = [](const std::string& name) { return test::read_bytes(test::test_rom(name)); };
  std::vector<uint8_t> pair = rom("ibm5170-1984-even.bin");
  const std::vector<uint8_t> odd = rom("ibm5170-1984-odd.bin");
  // The pair target takes both halves in one input, the even one first and the odd one joined on
  // whole, not interleaved.
  pair.insert(pair.end(), odd.begin(), odd.end());
  // A raw disk of 2/2/17 whose one partition fills it, its end 1/1/17.
  std::vector<uint8_t> disk(2 * 2 * 17 * 512);
  // The CHS start is cylinder 0, head 1, sector 1, and the end cylinder 1, head 1, sector 17. In
  // sectors, the partition starts at 17, after the first track, and runs for 68 - 17 = 51, so both
  // forms end on the disk's last sector.
  const uint8_t entry[16] = {0x80, 1, 1, 0, 6, 1, 17, 1, 17, 0, 0, 0, 2 * 2 * 17 - 17, 0, 0, 0};
  // The partition table starts at byte 446 of the first sector, and the signature 55h AAh ends
  // that sector.
  std::copy(std::begin(entry), std::end(entry), disk.begin() + 446);
  disk[510] = 0x55;
  disk[511] = 0xAA;
  struct Case {
    Target target;
    std::vector<uint8_t> input;
  };
  const Case cases[] = {
      {Target::rom, rom("ami-286.bin")},
      {Target::rom_pair, pair},
      {Target::cmos, machine::default_cmos_contents()},
      {Target::keys, bytes_of("ccc1<Down><Enter>c0yyc<Esc><Esc>")},
      {Target::disk_image, disk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    // An empty input would not be the real one this test is meant to run.
    ASSERT_FALSE(c.input.empty());
    EXPECT_EQ(run_input(c.target, c.input), 0);
  }
  // -1 marks an input turned down before the program runs, as against the 0 of a complete run.
  EXPECT_EQ(run_input(Target::keys, bytes_of("<Nokey>")), -1) << "a script that does not parse";
}

TEST(FuzzTargets, SavedFindingsRunToTheirEnd) {
  const std::filesystem::path findings = GM_FUZZ_FINDINGS;
  int replayed = 0;
  for (std::string_view name : target_names()) {
    const std::filesystem::path dir = findings / std::string(name);
    // A target without a folder has no findings and is passed over.
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      const int status = run_input(*target_named(name), test::read_bytes(entry.path().string()));
      // A finding may be turned down (-1), run through (0) or end in status 2. Any other status
      // fails, while the remaining files are still replayed.
      EXPECT_TRUE(status == -1 || status == 0 || status == 2) << "status " << status;
      ++replayed;
    }
  }
  // The count is only recorded, since having no findings at all is a valid state.
  RecordProperty("replayed", replayed);
}

}  // namespace
}  // namespace gm::fuzz
