// The report's section on the disk in the emulators: their configuration lines for the drive's
// geometry, the partitions of a disk image, and what each emulator makes of the best type.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "report/report.h"
#include "support/harness.h"

namespace gm::report {
namespace {

// A partition table that was found, with the geometry its partitions imply. Only a read with a
// geometry makes "partitions" non-null in the JSON checked below.
std::optional<vm::PartitionsRead> made_with(uint32_t heads, uint32_t spt) {
  vm::PartitionsRead p;
  p.table = true;
  p.geometry = vm::PartitionGeometry{heads, spt};
  return p;
}

// The counterpart of made_with: geometry stays empty and only the reason is given, which the text
// shows after "none read:" and the JSON gives as partitions_note.
std::optional<vm::PartitionsRead> none_read(const char* why) {
  vm::PartitionsRead p;
  p.why = why;
  return p;
}

// On the built-in table, whose type 2 is 615/4/17.
TEST(ReportDisk, TheEmulatorsLinesAndWhatTheyMakeOfTheBestType) {
  struct Case {
    const char* what;
    Geometry geometry;
    std::optional<vm::PartitionsRead> partitions;
    std::string raw_image;
    std::vector<std::string> lines;  // each in the text, in this order
    // What the JSON's "fit" must equal. Left empty, it means "not checked", not "expected to be
    // empty".
    std::vector<std::string> fit;
  };
  // The first row's raw image size is the whole disk at 512 bytes a sector: 615 * 4 * 17 = 41820
  // sectors, or 21411840 bytes. Its fourth geometry value, 300, appears as it is in the 86Box
  // line, while the -1 of the second row comes out as 0 there.
  const Case cases[] = {
      {"an MFM drive given by its geometry, type 2 its own",
       {615, 4, 17, 300, Interface::mfm},
       std::nullopt,
       "",
       {"\nThe disk in the emulators\n",
        "Geometry             615 cylinders, 4 heads, 17 sectors per track\n",
        "86Box                [Hard disks] hdd_01_parameters = 17, 4, 615, 300, mfm\n",
        "PCem                 hdc_sectors = 17\n                     hdc_heads = 4\n"
        "                     hdc_cylinders = 615\n",
        "Bochs                ata0-master: type=disk, path=\"disk.img\", mode=flat, "
        "cylinders=615, heads=4, spt=17\n",
        "MAME                 chdman createhd -o disk.chd -chs 615,4,17\n",
        "Raw image            21411840 bytes\n",
        "Type 2 on this disk  fits: every emulator reads the disk with it as it is\n"},
       {}},
      {"a raw image whose partitions were made with 16 heads and 63 sectors",
       {615, 4, 17, -1, Interface::at},
       made_with(16, 63),
       "c.img",
       {"hdd_01_parameters = 17, 4, 615, 0, ide\n", "path=\"c.img\", mode=flat",
        "Partitions           made with 16 heads and 63 sectors per track\n",
        "Type 2 on this disk  the partitions were made with 16 heads and 63 sectors per track: "
        "this type reads them at the wrong sectors\n"},
       {"the partitions were made with 16 heads and 63 sectors per track: this type reads them "
        "at the wrong sectors"}},
      {"an image of 6 heads whose best type, type 1, has 4",
       {306, 6, 17, -1, Interface::mfm},
       none_read("the first sector holds no partition table"),
       "",
       {"Partitions           none read: the first sector holds no partition table\n",
        "Type 1 on this disk  Bochs will refuse: type 1 has 4 heads, the image has 6\n"},
       {"Bochs will refuse: type 1 has 4 heads, the image has 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestPc t("", machine::PcConfig{});
    Request r;
    r.geometry = c.geometry;
    r.geometry_from = "the drive";
    r.partitions = c.partitions;
    r.raw_image = c.raw_image;
    const Analysis a = analyse(r).analysis;
    const std::string text = report::text(a, r, Source{"built-in", {}, {}, ""});
    // Each search starts where the last match ended, so the lines must come in the listed order
    // and cannot overlap. The ASSERT stops before npos could be used as a position.
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      const std::size_t found = text.find(line, at);
      ASSERT_NE(found, std::string::npos) << line << "\nin\n" << text;
      at = found + line.size();
    }
    const auto disk = nlohmann::json::parse(report::json(a, r, Source{}))["disk"];
    ASSERT_TRUE(disk.is_object());
    EXPECT_EQ(disk["cyls"], c.geometry.cyls);
    if (!c.fit.empty()) {
      EXPECT_EQ(disk["fit"], c.fit);
    }
    // Null both when no partitions were asked about (first row) and when the read gave no geometry
    // (third row). Only the second row has an object here.
    EXPECT_EQ(disk["partitions"].is_null(), !(c.partitions && c.partitions->geometry));
    if (c.partitions && !c.partitions->geometry) {
      EXPECT_EQ(disk["partitions_note"], c.partitions->why);
    }
  }
}

// Both catalogue rows of 1240a answer the request, so there is no single drive to describe. The
// view, the text and the JSON must agree on leaving the section out: no view, no heading, and a
// "disk" of null.
TEST(ReportDisk, NoSectionWithoutOneGeometry) {
  test::TestPc t("", machine::PcConfig{});
  Request r;
  r.model = "1240a";  // two catalogue rows
  const Analysis a = analyse(r).analysis;
  EXPECT_FALSE(disk_view(a, r));
  EXPECT_EQ(report::text(a, r, Source{}).find("The disk in the emulators"), std::string::npos);
  EXPECT_TRUE(nlohmann::json::parse(report::json(a, r, Source{}))["disk"].is_null());
}

}  // namespace
}  // namespace gm::report
