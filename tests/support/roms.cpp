/*
 * Builds the paths of test files from the source folder, except that an environment setting can
 * move the ROM folder, for the look-up and the missing-folder check alike.
 */
#include "support/roms.h"

#include <cstdlib>
#include <filesystem>

namespace gm::test {

std::string test_roms_dir() {
  const char* set = std::getenv("GEOMATCH_TEST_ROMS");
  // A setting that is empty counts as not set.
  if (set != nullptr && *set != '\0') return set;
  return (std::filesystem::path(GM_SOURCE_DIR).parent_path() / "shared" / "roms").string();
}

std::string test_rom(std::string_view name) {
  return (std::filesystem::path(test_roms_dir()) / name).string();
}

std::optional<std::string> test_roms_missing() {
  const std::string dir = test_roms_dir();
  std::error_code ec;
  // With ec, a failed look-up gives false instead of throwing.
  if (std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return "real BIOS images not found in " + dir + " (set GEOMATCH_TEST_ROMS to their folder)";
}

std::string data_file(std::string_view name) {
  return (std::filesystem::path(GM_SOURCE_DIR) / "tests" / "support" / "data" / name).string();
}

}  // namespace gm::test
