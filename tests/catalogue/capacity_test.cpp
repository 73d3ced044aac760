// Capacity arithmetic: sector counts and megabytes of the physical and custom geometries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "catalogue/catalogue.h"
#include "shell/run.h"

namespace gm::catalogue {
namespace {

// Checks the sector counts and megabytes computed for a drive record's physical and custom
// geometries. The tests point state.dtptr at a local record, run calc_params or drive_lbas, and
// read the results back from the shared state. calc_params sizes the two geometries separately and
// gives 0 for an implausible one, while drive_lbas multiplies what is stored. Megabytes are
// compared as text with two decimals or as exact single-precision values.
std::string fixed2(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%6.2f", static_cast<double>(v));
  return buf;
}

struct Geometry {
  int cyls, heads, spt, lzone;
  float sectors;   // what calc_params gives
  const char* mb;  // "%6.2f" of its megabytes
};

// A record carrying g as its physical geometry and as its custom geometry.
drive_rec record(const Geometry& g) {
  drive_rec rec{};
  rec.cyls = static_cast<uint16_t>(g.cyls);
  rec.heads = static_cast<uint8_t>(g.heads);
  rec.spt = static_cast<uint8_t>(g.spt);
  rec.lzone = static_cast<int16_t>(g.lzone);
  rec.ccyls = rec.cyls;
  rec.cheads = rec.heads;
  rec.cspt = rec.spt;
  rec.clzone = rec.lzone;
  // The same value as the landing zone, including the 0 and -1 of some cases. A 0 here does not
  // stop the custom geometry from being sized.
  rec.cwpc = rec.lzone;
  return rec;
}

class CapacityTest : public ::testing::Test {
 protected:
  void SetUp() override { shell::reset_program_state(); }
  // dtptr still points at a test's local record when the body ends, so the state is cleared again
  // here.
  void TearDown() override { shell::reset_program_state(); }
};

TEST_F(CapacityTest, CalcParamsSizesPlausibleGeometriesOnly) {
  // 64 heads is the largest count sized and 65 gives 0. In the 4000-cylinder row 4000 x 17 =
  // 68000, which 16 bits would wrap to 2464; the full product is 68000 x 63 = 4284000.
  const Geometry cases[] = {
      {615, 4, 17, 615, 41820.0f, " 21.41"},
      {1, 1, 1, 0, 1.0f, "  0.00"},
      {1024, 64, 63, 0, 4128768.0f, "2113.93"},
      {4000, 17, 63, 4000, 4284000.0f, "2193.41"},  // heads x cylinders above 65,535
      {615, 65, 17, 615, 0.0f, "  0.00"},
      {615, 255, 17, 615, 0.0f, "  0.00"},
      {615, 0, 17, 615, 0.0f, "  0.00"},
      {0, 4, 17, 615, 0.0f, "  0.00"},
      {615, 4, 0, 615, 0.0f, "  0.00"},
      {615, 4, 17, -1, 0.0f, "  0.00"},
  };
  for (const Geometry& g : cases) {
    SCOPED_TRACE(testing::Message()
                 << g.cyls << "/" << g.heads << "/" << g.spt << " lz " << g.lzone);
    const drive_rec rec = record(g);
    state.dtptr = &rec;
    calc_params();
    EXPECT_EQ(state.lbas, g.sectors);
    EXPECT_EQ(fixed2(state.meg), g.mb);
    EXPECT_EQ(state.clbas, g.sectors);
    EXPECT_EQ(fixed2(state.cmeg), g.mb);
  }
}

TEST_F(CapacityTest, PhysicalAndCustomAreSizedApart) {
  // record() does not read the last two members, so they are just filled in.
  drive_rec rec = record({1206, 6, 39, 1206, 0, ""});
  // Custom becomes 1024 x 16 x 17 = 278528 sectors against the physical 1206 x 6 x 39 = 282204, so
  // mixing up the two shows.
  rec.ccyls = rec.cwpc = rec.clzone = 1024;
  rec.cheads = 16;
  rec.cspt = 17;
  state.dtptr = &rec;
  calc_params();
  EXPECT_EQ(state.lbas, 282204.0f);
  EXPECT_EQ(fixed2(state.meg), "144.49");
  EXPECT_EQ(state.clbas, 278528.0f);
  EXPECT_EQ(fixed2(state.cmeg), "142.61");

  // A record without custom geometry: the custom figures are 0, the physical ones stay.
  rec.ccyls = rec.cwpc = rec.clzone = 0;
  rec.cheads = rec.cspt = 0;
  // dtptr still points at rec, so the edited fields are picked up, and the earlier custom figures
  // must be overwritten with 0.
  calc_params();
  EXPECT_EQ(state.lbas, 282204.0f);
  EXPECT_EQ(state.clbas, 0.0f);
  EXPECT_EQ(state.cmeg, 0.0f);

  // A broken physical geometry does not hide a sound custom one.
  rec = record({1206, 6, 39, 1206, 0, ""});
  // Broken after record() has copied the sound values, so the custom fields keep them.
  rec.lzone = -5;
  rec.heads = 70;
  calc_params();
  EXPECT_EQ(state.lbas, 0.0f);
  EXPECT_EQ(state.meg, 0.0f);
  EXPECT_EQ(state.clbas, 282204.0f);
}

TEST_F(CapacityTest, DriveLbasMultipliesWhateverIsStored) {
  const struct {
    int cyls, heads, spt, lzone;
    float sectors;
  } cases[] = {
      {615, 4, 17, 615, 41820.0f},
      {1000, 65, 17, -1, 1105000.0f},  // no plausibility test here
      {4000, 17, 63, 4000, 4284000.0f},
      {0, 4, 17, 0, 0.0f},
      {65535, 255, 255, 0, 4261413375.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cyls << "/" << c.heads << "/" << c.spt);
    drive_rec rec{};
    rec.cyls = static_cast<uint16_t>(c.cyls);
    rec.heads = static_cast<uint8_t>(c.heads);
    rec.spt = static_cast<uint8_t>(c.spt);
    rec.lzone = static_cast<int16_t>(c.lzone);
    state.dtptr = &rec;
    // A value no product can give, so the 0-cylinder case proves that a result was written.
    state.drivelbas = -1;
    drive_lbas();
    EXPECT_EQ(state.drivelbas, c.sectors);
  }
}

TEST_F(CapacityTest, MegabytesAreDecimalAndRoundedOnceToSingle) {
  // The product is worked out in double and converted to single once, at the end; rounding between
  // steps could change the last bit.
  EXPECT_EQ(megabytes(41820.0f), static_cast<float>(41820.0 * 512 / 1000000));
  // 1953125 x 512 is exactly 1,000,000,000 bytes, hence 1000 decimal megabytes.
  EXPECT_EQ(megabytes(1953125.0f), 1000.0f);
  EXPECT_EQ(megabytes(0.0f), 0.0f);
  EXPECT_EQ(total_sectors(615, 4, 17), 41820.0f);
  EXPECT_EQ(total_sectors(4000, 17, 63), 4284000.0f);
}

}  // namespace
}  // namespace gm::catalogue
