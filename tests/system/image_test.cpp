// The check of the catalogue carried in the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/harness.h"
#include "system/system.h"

namespace gm::test {
namespace {

namespace cat = gm::catalogue;
namespace sys = gm::system;

// The whole array as bytes, slots past numdrives included, so that a test can damage a copy and
// leave the program's own table alone.
std::vector<uint8_t> catalogue_copy() {
  std::vector<uint8_t> bytes(sizeof cat::drivetype);
  std::memcpy(bytes.data(), cat::drivetype, bytes.size());
  return bytes;
}

TEST(ImageCheck, BuiltCatalogueIsIntact) {
  TestPc pc;
  const std::string before = pc.dump();
  // No RunEnd means that checksum returned normally; the equal dumps show that it left no text on
  // the screen.
  EXPECT_FALSE(pc.run(sys::checksum));
  EXPECT_EQ(pc.dump(), before);
  // Three drives or more give at least 45 * 3 = 135 summed bytes, so offsets 0, 13 and 45 used
  // below lie inside the sum.
  ASSERT_GT(cat::numdrives, 2);
}

TEST(ImageCheck, DamageWithinTheSummedBytes) {
  const int n = cat::numdrives;
  // The sum covers 45 bytes for each of the n drives, so s - 1 is the last byte that counts and s
  // the first that does not.
  const auto summed = static_cast<std::size_t>(45 * n);
  struct Case {
    const char* name;
    void (*damage)(std::vector<uint8_t>&, std::size_t summed);
    bool intact;
  };
  const Case cases[] = {
      {"undamaged", [](std::vector<uint8_t>&, std::size_t) {}, true},
      {"first byte changed", [](std::vector<uint8_t>& b, std::size_t) { b[0] ^= 0x01; }, false},
      {"last summed byte changed",
       [](std::vector<uint8_t>& b, std::size_t s) {
         // A byte of 255 wraps to 0, which still changes the sum.
         b[s - 1] = static_cast<uint8_t>(b[s - 1] + 1);
       },
       false},
      {"two bytes swapped", [](std::vector<uint8_t>& b, std::size_t) { std::swap(b[0], b[13]); },
       true},
      {"one byte up and another down by the same amount",
       [](std::vector<uint8_t>& b, std::size_t) {
         b[0] = static_cast<uint8_t>(b[0] + 1);  // a model letter: no carry out of the byte
         // The sum stays equal only while this byte does not wrap either, so it must not be 0
         // beforehand.
         b[1] = static_cast<uint8_t>(b[1] - 1);
       },
       true},
      {"the first byte after the summed range",
       [](std::vector<uint8_t>& b, std::size_t s) { b[s] ^= 0xFF; }, true},
      {"an empty record slot", [](std::vector<uint8_t>& b, std::size_t) { b.back() ^= 0xFF; },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps one case's damage out of the next.
    std::vector<uint8_t> bytes = catalogue_copy();
    c.damage(bytes, summed);
    EXPECT_EQ(sys::image_intact(bytes.data(), n, sys::chksum), c.intact);
  }
}

TEST(ImageCheck, DamagedCopyEndsTheRunWithTheMessage) {
  TestPc pc("c");
  std::vector<uint8_t> bytes = catalogue_copy();
  // Flipping this bit moves the byte by 64 up or down, so the sum cannot stay the same.
  bytes[45] ^= 0x40;
  const auto end = pc.run([&] { sys::check_image(bytes.data(), cat::numdrives, sys::chksum); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->reason, machine::EndReason::terminated);
  EXPECT_EQ(end->status, 1);
  // The queued key is still there: the run ended without waiting for one.
  EXPECT_EQ(pc.keys_left(), 1u);
  const std::string message =
      std::string("Corrupted Exe File!! please download a new copy... ") + sys::download_service;
  // One cell more than the message is read, to show that nothing follows it.
  EXPECT_EQ(pc.text(9, 11, static_cast<int>(message.size()) + 1), message + " ");
  EXPECT_EQ(pc.text(0, 11, 9), std::string(9, ' '));
  EXPECT_EQ(pc.row(0), std::string(80, ' '));
}

}  // namespace
}  // namespace gm::test
