// The program checks the drive catalogue it carries: a copy of the executable whose catalogue
// bytes were damaged stops before the credits screen with the message and exit status 1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/e2e.h"
#include "support/files.h"

namespace gm::test {
namespace {

// The screen row (0 to 24) of a --screen dump.
std::string row(const std::string& screen, std::size_t r) {
  const auto rows = lines_of(screen);
  return r < rows.size() ? rows[r] : std::string();
}

TEST(ImageCheck, DamagedCopyOfTheProgramStopsWithTheMessage) {
  TempDir dir;
  std::vector<uint8_t> program = read_bytes(GM_BINARY);
  // The catalogue as the program carries it: its first two records, found once in the file.
  const auto* table = reinterpret_cast<const uint8_t*>(catalogue::drivetype);
  const std::vector<uint8_t> head(table, table + 2 * sizeof(catalogue::drive_rec));
  const auto at = std::search(program.begin(), program.end(), head.begin(), head.end());
  ASSERT_NE(at, program.end()) << "catalogue not found in the executable";
  ASSERT_EQ(std::search(at + 1, program.end(), head.begin(), head.end()), program.end());

  struct Case {
    const char* name;
    std::ptrdiff_t offset;  // from the start of the catalogue; -1: undamaged
    int status;
    bool message;
  };
  const Case cases[] = {
      {"intact copy", -1, 0, false},
      {"a model letter of the first record", 2, 1, true},
      {"the cylinders of the second record", 46 + 25, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> copy = program;
    if (c.offset >= 0) copy[static_cast<std::size_t>((at - program.begin()) + c.offset)] ^= 0x01;
    const std::string exe = dir.file("geomatch-copy");
    std::filesystem::remove(exe);
    write_bytes(exe, copy);
    ASSERT_EQ(::chmod(exe.c_str(), 0755), 0);
    // The title takes the one key; an intact copy then waits on the credits screen.
    const Result r = run_geomatch({"--keys", "c", "--screen", "-"}, dir.path(), exe);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string expected =
        "Corrupted Exe File!! please download a new copy... (408) 555-0142";
    EXPECT_EQ(row(r.out, 11).find(expected) == 9, c.message) << r.out;
    EXPECT_EQ(r.out.find("TRADEMARK ACKNOWLEDGEMENTS") == std::string::npos, c.message) << r.out;
  }
}

}  // namespace
}  // namespace gm::test
