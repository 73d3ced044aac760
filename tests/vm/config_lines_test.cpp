// The lines for the emulators' configurations, read back by the readers of those formats and
// by chdman, the tool the MAME line runs.
#include "vm/config_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "commands/disk_image.h"
#include "vm/vm.h"
#include "vm/vm_fixture.h"

namespace gm::test {
namespace {

using vm::Controller;
using vm::Geometry;

struct Case {
  Geometry g;
  // Negative when no write precompensation is given. The 86Box line has no way to say that, so
  // such a case is expected back as 0.
  int wpc;
  Controller controller;
};
constexpr Case kCases[] = {
    {{733, 5, 17}, 300, Controller::Mfm},
    {{615, 4, 17}, -1, Controller::Mfm},
    {{1001, 15, 34}, -1, Controller::Esdi},
    {{980, 10, 17}, 0, Controller::Ide},
};

vm::Vm read_back(const vm::ReadResult& r) {
  EXPECT_TRUE(r.vm) << r.error;
  return r.vm ? *r.vm : vm::Vm{};
}

// Each case goes through three writers and readers in turn. A failed size assertion ends the whole
// test, not just the case, since the drive is indexed right after it.
TEST(ConfigLines, EachEmulatorsReaderTakesItsLineAsTheGeometry) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.g.cylinders) + "/" + std::to_string(c.g.heads) + "/" +
                 std::to_string(c.g.sectors));
    const vm::ConfigLines l = vm::config_lines(c.g, c.wpc, c.controller, "c.img");
    VmFolder f;
    f.put("c.img", "");
    const vm::Vm box =
        read_back(vm::read_86box(f.put("86box.cfg", "[Machine]\nmachine = ibmat\n\n[Hard disks]\n" +
                                                        l.box86 + "\nhdd_01_fn = c.img\n"),
                                 isolated(f)));
    ASSERT_EQ(box.drives.size(), 1u) << l.box86;
    EXPECT_EQ(box.drives[0].geometry, c.g);
    EXPECT_EQ(box.drives[0].write_precomp, c.wpc < 0 ? 0 : c.wpc);
    EXPECT_EQ(box.drives[0].controller, c.controller);

    // The controller is mfm_at for all cases, whatever c.controller says, so PCem is checked for
    // the geometry alone. Its geometry takes several lines, which are joined here.
    std::string pcem = "model = ibmat\nhdd_controller = mfm_at\nhdc_fn = c.img\n";
    for (const std::string& line : l.pcem) pcem += line + "\n";
    const vm::Vm pc = read_back(vm::read_pcem(f.put("work.cfg", pcem), isolated(f)));
    ASSERT_EQ(pc.drives.size(), 1u) << pcem;
    EXPECT_EQ(pc.drives[0].geometry, c.g);

    // The Bochs line names the image itself, so it makes up the whole file. The relative c.img is
    // expected back as a path in the folder of bochsrc.txt.
    const vm::Vm bochs =
        read_back(vm::read_bochs(f.put("bochsrc.txt", l.bochs + "\n"), isolated(f)));
    ASSERT_EQ(bochs.drives.size(), 1u) << l.bochs;
    EXPECT_EQ(bochs.drives[0].geometry, c.g);
    EXPECT_EQ(bochs.drives[0].image, f.at("c.img"));

    // The first factor is widened so that the product is formed in 64 bits; 733/5/17 gives 62305
    // sectors, or 31900160 bytes.
    EXPECT_EQ(l.raw_bytes, uint64_t{c.g.cylinders} * c.g.heads * c.g.sectors * 512);
  }
}

TEST(ConfigLines, ChdmansLineMakesADiskOfTheGeometry) {
  for (const Case& c : kCases) {
    const vm::ConfigLines l = vm::config_lines(c.g, c.wpc, c.controller);
    SCOPED_TRACE(l.chdman);
    TempDir dir;
    // The command is run by the shell from inside the temporary folder because it writes disk.chd
    // to the current one. It needs chdman on the path; its output is dropped, so a failure shows
    // only as a nonzero status.
    ASSERT_EQ(std::system(("cd " + dir.path() + " && " + l.chdman + " >/dev/null 2>&1").c_str()),
              0);
    const commands::DiskImageResult d = commands::read_disk_image(dir.file("disk.chd"));
    ASSERT_TRUE(d.geometry) << d.error;
    EXPECT_EQ((Geometry{d.geometry->cyls, d.geometry->heads, d.geometry->spt}), c.g);
  }
}

}  // namespace
}  // namespace gm::test
