// Choosing the best standard type for a catalogue drive, and the result line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "biostable/biostable.h"
#include "biostable/rom_image.h"
#include "catalogue/catalogue.h"
#include "services/services.h"
#include "support/harness.h"
#include "winlib/window.h"

namespace gm::test {
namespace {

namespace bt = gm::biostable;
namespace cat = gm::catalogue;

constexpr uint16_t table_off = 0x100;

// The drive under test. A wpc of -1 means no write precompensation; xlate_class matters in the
// AT-bus cases, where ide is true.
struct Drive {
  uint16_t cyls;
  uint8_t heads;
  int16_t wpc;
  uint8_t spt;
  bool ide;
  uint8_t xlate_class;
};

// A machine whose ROM holds the given types from F000:0100, with the table set up as the
// locator would leave it, and the drive as the current catalogue record.
class BestType {
 public:
  // The machine is built first, then the search's inputs are set by hand, so the locator itself
  // does not have to run. Types are numbered from 1 in the order of the vector.
  BestType(const std::vector<Entry>& types, const Drive& d, std::string_view text = {})
      : pc_("", with_rom(RomImage().table(table_off, types).text(0x8000, text))) {
    bt::state.start_type_ptr = {0xF000, table_off};
    bt::state.num_types = static_cast<int16_t>(types.size());
    rec_.cyls = d.cyls;
    rec_.heads = d.heads;
    rec_.wpc = d.wpc;
    rec_.lzone = static_cast<int16_t>(d.cyls);
    rec_.spt = d.spt;
    rec_.xlate_class = d.xlate_class;
    // The catalogue only points at rec_, so this object must outlive each search made with it.
    cat::state.dtptr = &rec_;
    cat::state.ide = d.ide ? 1 : 0;
    // Works out the capacity of the current record, so dtptr and ide have to be set before it.
    cat::drive_lbas();
    winlib::vid_type();
    // The search writes its result line at the cursor; the tests of that line look for it at
    // column 12, row 23.
    winlib::cursor(12, 23);
  }
  TestPc& pc() { return pc_; }

 private:
  TestPc pc_;
  cat::drive_rec rec_{};
};

struct Case {
  const char* name;
  Drive drive;
  std::vector<Entry> types;
  int expected;  // 0: none acceptable
};

// 615 * 4 * 17 = 41820 sectors. The second drive differs only in having no precompensation.
const Drive mfm615{615, 4, 300, 17, false, 0};
const Drive mfm615_none{615, 4, -1, 17, false, 0};
// A small type of 306 * 4 * 17 = 20808 sectors, used as the lesser choice that a better type must
// beat. The fields are cylinders, heads, precompensation, control byte, landing zone and sectors
// per track.
const Entry t306{306, 4, 128, 0, 305, 17};

// Capacities decide most cases. The equal pair is 400 * 6 * 17 = 600 * 4 * 17 = 40800, so only the
// type number separates them. In the first class 2 case, type 2 has the most sectors but 26 per
// track, and type 1 has 7 heads; of the two left, 710 * 8 * 17 = 96560 beats 81600. The cylinder
// count 0xE900 is -5888 when read as a signed 16-bit number.
const Case cases[] = {
    {"exact geometry and precompensation wins in the first pass",
     mfm615,
     {t306, {615, 4, 300, 0, 615, 17}, {615, 6, 300, 0, 615, 17}},
     2},
    {"exact geometry of other precompensation replaces earlier passes' choices in pass 3",
     mfm615,
     {{306, 4, 300, 0, 306, 17}, {500, 4, 100, 0, 500, 17}, {615, 4, 400, 0, 615, 17}},
     3},
    {"precompensation 0 is accepted in pass 2, before a lower type of pass 3",
     mfm615,
     {{615, 4, 400, 0, 615, 17}, {615, 4, 0, 0, 615, 17}},
     2},
    {"equal capacities in one pass: the lower type number",
     {615, 6, 300, 17, false, 0},
     {{400, 6, 300, 0, 400, 17}, {600, 4, 300, 0, 600, 17}},
     1},
    {"no precompensation: a type without it beats an equal one with it",
     mfm615_none,
     {{600, 4, 300, 0, 600, 17}, {600, 4, -1, 0, 600, 17}},
     2},
    {"no precompensation: a type whose precompensation starts beyond the drive counts as none",
     mfm615_none,
     {{600, 4, 300, 0, 600, 17}, {600, 4, 615, 0, 600, 17}},
     2},
    {"a type one cylinder, head or sector larger than the drive never fits",
     mfm615_none,
     {{616, 2, -1, 0, 616, 17},
      {306, 5, -1, 0, 306, 17},
      {306, 4, -1, 0, 306, 18},
      {200, 4, -1, 0, 200, 17}},
     4},
    {"a type larger than the drive is not chosen", mfm615_none, {{616, 4, -1, 0, 616, 17}}, 0},
    {"AT-bus: only the capacity counts, heads and cylinders may exceed the drive's",
     {1000, 4, -1, 50, true, 0},
     {t306, {900, 10, -1, 0, 900, 17}},
     2},
    {"AT-bus class 1: only types of 17 sectors",
     {1000, 16, -1, 63, true, 1},
     {{900, 8, -1, 0, 900, 26}, {800, 8, -1, 0, 800, 17}},
     2},
    {"AT-bus class 2: only types of 8 heads and 17 sectors",
     {1000, 8, -1, 17, true, 2},
     {{750, 7, -1, 0, 750, 17},
      {700, 8, -1, 0, 700, 26},
      {710, 8, -1, 0, 710, 17},
      {600, 8, -1, 0, 600, 17}},
     3},
    {"AT-bus class 2 with no type of 8 heads and 17 sectors",
     {1000, 8, -1, 17, true, 2},
     {{750, 7, -1, 0, 750, 17}, {700, 8, -1, 0, 700, 26}},
     0},
    {"AT-bus class 3 restricts nothing",
     {1000, 16, -1, 63, true, 3},
     {{800, 8, -1, 0, 800, 17}, {900, 8, -1, 0, 900, 26}},
     2},
    {"AT-bus exact capacity wins over the same capacity later",
     {615, 4, -1, 17, true, 0},
     {t306, {615, 4, -1, 0, 615, 17}, {410, 6, -1, 0, 410, 17}},
     2},
    {"AT-bus drive smaller than every type", {200, 2, -1, 17, true, 0}, {t306}, 0},
    {"empty table", mfm615, {}, 0},
    // Entries the walk counts but that are no types: never offered, however well they fit.
    {"AT-bus: an entry with negative cylinders is not offered",
     {1000, 16, -1, 63, true, 0},
     {t306, {0xE900, 3, -1, 0, 0, 1}},
     1},
    {"AT-bus: entries with 100 heads, a negative landing zone or a control byte above 20h",
     {1000, 16, -1, 63, true, 0},
     {t306, {400, 100, -1, 0, 400, 17}, {900, 8, -1, 0, -5, 17}, {900, 8, -1, 0x21, 900, 17}},
     1},
};

// Runs the search through the globals and checks that the type number, the pointers and the
// capacities all describe the same entry.
TEST(BestType, ChoosesLargestFittingType) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BestType b(c.types, c.drive);
    bt::findbesttype();
    EXPECT_EQ(bt::state.found_type, c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(cat::state.bestlbas, 0.0f);
      // With expected at 0 there is no entry to compare, and expected - 1 would index before the
      // start of types.
      continue;
    }
    const Entry& e = c.types[static_cast<std::size_t>(c.expected - 1)];
    EXPECT_EQ(bt::state.besttypeptr, bt::type_ptr(c.expected));
    // The search moves typeptr along the table, so this checks that it ends on the chosen type
    // rather than on the last one walked.
    EXPECT_EQ(bt::state.typeptr, bt::state.besttypeptr);
    // These products are whole numbers far below 2^24, which a float holds exactly, so plain
    // equality is enough.
    EXPECT_EQ(cat::state.bestlbas, static_cast<float>(e.cyls * e.heads * e.spt));
    EXPECT_EQ(cat::state.lbas, cat::state.bestlbas);
  }
}

// The same choices as values: the table read once from the machine and the drive's geometry
// give the answer, and no global of the search is written.
TEST(BestType, AnswersAsValuesWithoutTheSearchGlobals) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BestType b(c.types, c.drive);
    const bt::TypeTable table = bt::read_type_table();
    // These marks are values no case can produce: type numbers stay below 99 and capacities are
    // not negative. A write to one of these globals would therefore show. They are set after the
    // constructor and the table read, so that only best_type is watched.
    bt::state.found_type = 99;
    cat::state.bestlbas = -1;
    cat::state.lbas = -2;
    const machine::FarPtr before{0x1234, 0x5678};
    bt::state.besttypeptr = before;
    const bt::BestType best =
        bt::best_type(table, bt::drive_geometry(*cat::state.dtptr, c.drive.ide));
    EXPECT_EQ(best.type, c.expected);
    // The pointer stays null when nothing fits, and the expected capacity is then 0.
    const Entry* e = c.expected == 0 ? nullptr : &c.types[static_cast<std::size_t>(c.expected - 1)];
    EXPECT_EQ(best.sectors, e == nullptr ? 0.0f : static_cast<float>(e->cyls * e->heads * e->spt));
    // A search that finds nothing still reports the last type it looked at; the value is absent
    // only if the table holds no types.
    EXPECT_EQ(best.last_looked.has_value(), !table.types.empty());
    EXPECT_EQ(bt::state.found_type, 99);
    EXPECT_EQ(cat::state.bestlbas, -1.0f);
    EXPECT_EQ(cat::state.lbas, -2.0f);
    EXPECT_EQ(bt::state.besttypeptr, before);
  }
}

// A table with types left out (refused or empty) answers by the types' own numbers, and the
// capacity of the last type looked at is the one the search stopped at.
TEST(BestType, ValueTableNumbersAndLastLooked) {
  // Numbers 2, 5 and 9 differ from the positions 1, 2 and 3, so an answer by position would fail.
  // The last field is the capacity, for example 940 * 8 * 17 = 127840.
  const bt::TypeTable table{
      {{2, 306, 4, 17, 128, 20808}, {5, 615, 4, 17, 300, 41820}, {9, 940, 8, 17, 512, 127840}}};
  struct Value {
    const char* name;
    bt::DriveGeometry drive;
    int type;
    // Tells an early stop from a full walk: 41820 means that the search ended at type 5, 127840
    // that it went on to type 9. In the class 2 case the drive is given 100000 sectors, so type 9,
    // the only one with 8 heads, is too large.
    float last_looked;
  } values[] = {
      {"geometry: exact fit stops the search", {615, 4, 17, 300, 0, false, 41820}, 5, 41820},
      {"geometry: all passes run without an exact fit",
       {700, 4, 17, 300, 0, false, 47600},
       5,
       127840},
      {"AT-bus: exact capacity stops the search", {615, 4, 17, -1, 0, true, 41820}, 5, 41820},
      {"AT-bus: the largest below the drive", {1000, 8, 17, -1, 0, true, 136000}, 9, 127840},
      {"AT-bus class 2: no type of 8 heads fits", {1000, 8, 17, -1, 2, true, 100000}, 0, 127840},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(v.name);
    const bt::BestType best = bt::best_type(table, v.drive);
    EXPECT_EQ(best.type, v.type);
    // Has to stop the test here, since the next line reads the optional.
    ASSERT_TRUE(best.last_looked.has_value());
    EXPECT_EQ(*best.last_looked, v.last_looked);
  }
  EXPECT_FALSE(bt::best_type({}, values[0].drive).last_looked.has_value());
}

// Type 47 of an Award 4.50-4.51G BIOS is never offered: with it in CMOS the BIOS loads its
// defaults. The search takes the next best type, or finds none.
TEST(BestType, PassesOverATypeTheBiosRefuses) {
  // Fits mfm615_none exactly, so it wins wherever type 47 may be offered.
  const Entry exact{615, 4, -1, 0, 615, 17};
  // All fields zero: such an entry is never a candidate, which leaves type 47 as the only possible
  // fit.
  const Entry empty{};
  struct Refused {
    const char* name;
    Entry others;  // types 1 to 46
    const char* text;
    int expected;
  } refusals[] = {
      {"another BIOS: 47 fits exactly", t306, "Award Software Inc.", 47},
      {"Award 4.51G: the next best", t306, "Award Modular BIOS v4.51G", 1},
      {"Award 4.51G: none other fits", empty, "Award Modular BIOS v4.51G", 0},
  };
  for (const Refused& c : refusals) {
    SCOPED_TRACE(c.name);
    // 46 equal entries put the exact one at number 47. When 47 is refused, the 46 copies of t306
    // tie and the lowest number, 1, is the answer.
    std::vector<Entry> types(46, c.others);
    types.push_back(exact);
    BestType b(types, mfm615_none, c.text);
    bt::best_type_search();
    EXPECT_EQ(bt::state.found_type, c.expected);
  }
}

// The number takes three columns from column 12 and the geometry follows from column 15, each with
// its own attribute.
TEST(BestType, ResultLine) {
  struct Line {
    const char* name;
    uint8_t mono;
    int16_t wpc;
    const char* geometry;
    uint8_t number_attr, geometry_attr;
  };
  const Line lines[] = {
      {"colour", 0, 300, " 615    4       300     615      17     21.41        41820", 0x9B, 0x1F},
      {"monochrome", 1, 300, " 615    4       300     615      17     21.41        41820", 0x8F,
       0x07},
      {"no precompensation shows -1", 0, -1,
       " 615    4        -1     615      17     21.41        41820", 0x9B, 0x1F},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.name);
    // The second type has the same geometry and precompensation as the drive, so type 2 is found
    // for both values of wpc.
    BestType b({t306, {615, 4, l.wpc, 0, 615, 17}}, {615, 4, l.wpc, 17, false, 0});
    // Set after the machine is built and before the search, which picks its attributes by it.
    shell::state.mono = l.mono;
    bt::findbesttype();
    // The text below belongs to type 2, so with another result the remaining checks would tell
    // nothing.
    ASSERT_EQ(bt::state.found_type, 2);
    const std::string geometry = l.geometry;
    EXPECT_EQ(b.pc().text(12, 23, 3), " 2 ");
    EXPECT_TRUE(b.pc().attrs(12, 23, 3, l.number_attr));
    EXPECT_EQ(b.pc().text(15, 23, static_cast<int>(geometry.size())), geometry);
    EXPECT_TRUE(b.pc().attrs(15, 23, static_cast<int>(geometry.size()), l.geometry_attr));
    // 41820 sectors of 512 bytes are 21411840 bytes, shown as 21.41 in units of a million bytes.
    EXPECT_FLOAT_EQ(cat::state.meg, 21.41184f);
  }
}

TEST(BestType, NotFoundLine) {
  const std::string text = "           No Acceptable Drive Type Found!!                      ";
  for (uint8_t mono : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(mono == 1 ? "monochrome" : "colour");
    // The only type has 700 cylinders against the drive's 615, so nothing fits.
    BestType b({{700, 4, -1, 0, 700, 17}}, mfm615_none);
    shell::state.mono = mono;
    bt::findbesttype();
    EXPECT_EQ(bt::state.found_type, 0);
    // The blanks around the message are compared too, both as text and, below, by their attribute.
    EXPECT_EQ(b.pc().text(12, 23, static_cast<int>(text.size())), text);
    EXPECT_TRUE(b.pc().attrs(12, 23, static_cast<int>(text.size()), mono == 1 ? 0x0F : 0x1F));
  }
}

// Searches twice on one machine. The second drive has 100 cylinders and 2 heads, smaller than
// either type, so a type number or capacity left from the first search would show.
TEST(BestType, ANewSearchForgetsThePreviousResult) {
  BestType b({t306, {615, 4, 300, 0, 615, 17}}, mfm615);
  bt::findbesttype();
  ASSERT_EQ(bt::state.found_type, 2);
  cat::drive_rec small{};
  small.cyls = 100;
  small.heads = 2;
  small.wpc = -1;
  small.spt = 17;
  cat::state.dtptr = &small;
  // The capacity still belongs to the first drive until it is worked out again from the new
  // record.
  cat::drive_lbas();
  bt::findbesttype();
  EXPECT_EQ(bt::state.found_type, 0);
  EXPECT_EQ(cat::state.bestlbas, 0.0f);
}

}  // namespace
}  // namespace gm::test
