// A system ROM taken over whole by its area (a scan's images) reads exactly as one copied into
// it: every byte, and every view.
#include "machine/rom_area.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gm::machine {
namespace {

// i * 7 alone repeats every 256 bytes; i / 251 breaks that, so data read 256 bytes off shows up:
// byte 0 is 0, byte 256 is 1793 mod 256 = 1.
std::vector<uint8_t> image_of(std::size_t size) {
  std::vector<uint8_t> v(size);
  for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return v;
}

TEST(RomArea, ATakenOverImageReadsAsACopiedOne) {
  for (const std::size_t size : {std::size_t{0x8000}, std::size_t{0x10000}, std::size_t{0x18000},
                                 std::size_t{0x20000}, std::size_t{0x40000}}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> image = image_of(size);
    const RomArea copied(image, {});
    // This temporary may be moved from, while image is const and can only be read.
    const RomArea taken(image_of(size));
    ASSERT_EQ(taken.filled_from(), copied.filled_from());
    for (uint32_t a = copied.filled_from(); a < RomArea::kEnd; ++a)
      ASSERT_EQ(taken.byte(a), copied.byte(a)) << std::hex << a;
    struct Range {
      uint32_t at;
      std::size_t len;
    };
    // The ranges meet the segment border from both sides: EFFF0 + 16 is F0000, and FFFF0 + 16 is
    // the end of the first megabyte. FE401 is an odd address.
    for (const Range r : {Range{0xE0000, 0x10000}, Range{0xF0000, 0x10000}, Range{0xEFFF0, 16},
                          Range{0xFE401, 16}, Range{0xFFFF0, 16}}) {
      SCOPED_TRACE(testing::Message() << std::hex << r.at);
      const auto want = copied.view(r.at, r.len);
      const auto got = taken.view(r.at, r.len);
      ASSERT_EQ(want.size(), r.len);
      // The sizes come first because std::equal takes its length from got alone.
      ASSERT_EQ(got.size(), r.len);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
    }
  }
}

}  // namespace
}  // namespace gm::machine
