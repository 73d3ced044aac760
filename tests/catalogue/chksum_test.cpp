// The expected catalogue sum built into the program, and the sum itself.
#include <gtest/gtest.h>

#include <vector>

#include "catalogue/catalogue.h"
#include "system/system.h"

namespace gm {
namespace {

TEST(CatalogueSum, BuiltValueMatchesTheCatalogue) {
  const auto* table = reinterpret_cast<const uint8_t*>(catalogue::drivetype);
  EXPECT_EQ(system::chksum, catalogue::catalogue_sum(table, catalogue::numdrives));
}

TEST(CatalogueSum, CoversTheFirst45BytesPerRecordAndWraps) {
  // Three records' worth of bytes: the sum covers bytes 0..134 as one run, not the first 45
  // of each record, and wraps at 16 bits.
  std::vector<uint8_t> bytes(3 * 46, 0);
  bytes[0] = 1;
  bytes[45] = 2;     // the 46th byte belongs to the run of 3 x 45
  bytes[134] = 4;    // the last byte summed
  bytes[135] = 100;  // outside
  EXPECT_EQ(catalogue::catalogue_sum(bytes.data(), 3), 7);
  EXPECT_EQ(catalogue::catalogue_sum(bytes.data(), 1), 1);
  EXPECT_EQ(catalogue::catalogue_sum(bytes.data(), 0), 0);

  std::vector<uint8_t> full(46 * 10, 0xFF);  // 450 x 255 = 114750 = 65536 + 49214
  EXPECT_EQ(catalogue::catalogue_sum(full.data(), 10), 49214);
}

}  // namespace
}  // namespace gm
