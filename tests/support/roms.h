// Where the tests find their files: the real BIOS images (outside the repository, in the
// folder the GEOMATCH_TEST_ROMS setting names) and the machine facts kept beside the tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace gm::test {

// The folder of real BIOS images: $GEOMATCH_TEST_ROMS, or ../shared/roms beside the checkout.
std::string test_roms_dir();

// Path of a real BIOS image in that folder.
std::string test_rom(std::string_view name);

// When the folder is missing, the one line a test that needs it is skipped with.
std::optional<std::string> test_roms_missing();

// Path of a machine-facts file in tests/support/data.
std::string data_file(std::string_view name);

}  // namespace gm::test

// Skips the current test when the real BIOS images are not there, naming the setting.
#define GM_NEEDS_TEST_ROMS()                                                            \
  do {                                                                                  \
    if (const auto gm_why_ = ::gm::test::test_roms_missing()) GTEST_SKIP() << *gm_why_; \
  } while (false)
