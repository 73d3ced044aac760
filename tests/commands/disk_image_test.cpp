// Disk image geometry: VHDs, VMDKs and VDIs made by qemu-img, CHDs made by chdman, HDI and HDX
// headers, raw images with and without a partition table, and the truncated or lying ones that
// are refused with the reason.
#include "commands/disk_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.h"
#include "support/harness.h"

namespace gm::commands {
namespace {

using test::TempDir;

void put_le(std::vector<uint8_t>& b, std::size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i)
    b.at(at + static_cast<std::size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
}

void put_be(std::vector<uint8_t>& b, std::size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i)
    b.at(at + static_cast<std::size_t>(i)) = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
}

// A VHD checksum: the one's complement of the sum of the bytes of [at, at + len), its own four
// bytes (at + sum_at) taken as zero, written there.
void vhd_sum(std::vector<uint8_t>& b, std::size_t at, std::size_t len, std::size_t sum_at) {
  put_be(b, at + sum_at, 0, 4);
  uint32_t sum = 0;
  for (std::size_t i = at; i < at + len; ++i) sum += b[i];
  put_be(b, at + sum_at, ~sum, 4);
}

// A VHD footer alone, of type 2 (fixed) or 3 (dynamic), its data offset none.
std::vector<uint8_t> vhd_footer(uint64_t current, unsigned c, unsigned h, unsigned s, int type) {
  std::vector<uint8_t> b(512, 0);
  std::copy_n("conectix", 8, b.begin());
  put_be(b, 8, 2, 4);
  put_be(b, 12, 0x00010000, 4);
  put_be(b, 16, ~uint64_t{0}, 8);
  put_be(b, 40, current, 8);
  put_be(b, 48, current, 8);
  put_be(b, 56, c, 2);
  b[58] = static_cast<uint8_t>(h);
  b[59] = static_cast<uint8_t>(s);
  put_be(b, 60, static_cast<uint64_t>(type), 4);
  vhd_sum(b, 0, 512, 64);
  return b;
}

std::vector<uint8_t> hdi(uint32_t c, uint32_t h, uint32_t s, uint32_t data) {
  std::vector<uint8_t> b(4096 + data, 0);
  put_le(b, 8, 4096, 4);
  put_le(b, 12, data, 4);
  put_le(b, 16, 512, 4);
  put_le(b, 20, s, 4);
  put_le(b, 24, h, 4);
  put_le(b, 28, c, 4);
  return b;
}

std::vector<uint8_t> hdx(uint32_t c, uint32_t h, uint32_t s, uint64_t data, std::size_t file_data) {
  std::vector<uint8_t> b(40 + file_data, 0);
  put_le(b, 0, 0xD778A82044445459ULL, 8);
  put_le(b, 8, data, 8);
  put_le(b, 16, 512, 4);
  put_le(b, 20, s, 4);
  put_le(b, 24, h, 4);
  put_le(b, 28, c, 4);
  return b;
}

// A raw disk of c/h/s whose one partition fills it, its end given in CHS and LBA (the LBA
// count 100 sectors too long when lying).
std::vector<uint8_t> raw(unsigned c, unsigned h, unsigned s, bool lying = false) {
  std::vector<uint8_t> b(std::size_t{c} * h * s * 512, 0);
  const std::vector<uint8_t> first = test::partitioned_sector(c, h, s);
  std::copy(first.begin(), first.end(), b.begin());
  if (lying) put_le(b, 446 + 12, c * h * s - 63 + 100, 4);
  return b;
}

// Runs a tool that makes an image (qemu-img from Debian's qemu-utils, chdman from mame-tools).
void make(const std::string& cmd) {
  EXPECT_EQ(std::system((cmd + " >/dev/null").c_str()), 0) << cmd;
}

std::string qemu_img(const TempDir& dir, const std::string& format, const std::string& name,
                     const std::string& size, const std::string& options = "") {
  const std::string path = dir.file(name);
  make("qemu-img create -q -f " + format + (options.empty() ? "" : " -o " + options) + " " + path +
       " " + size);
  return path;
}

std::string qemu_vhd(const TempDir& dir, const std::string& name, const std::string& size,
                     bool fixed) {
  return qemu_img(dir, "vpc", name, size, fixed ? "subformat=fixed" : "");
}

struct Case {
  std::string what;
  std::string path;
  unsigned c, h, s;  // expected geometry; 0: refused
  std::string format_or_reason;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DiskImageResult r = read_disk_image(c.path);
    if (c.c == 0) {
      EXPECT_FALSE(r.geometry);
      EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
      EXPECT_NE(r.error.find(c.format_or_reason), std::string::npos) << r.error;
      continue;
    }
    ASSERT_TRUE(r.geometry) << r.error;
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.format, c.format_or_reason);
    EXPECT_EQ(r.geometry->cyls, c.c);
    EXPECT_EQ(r.geometry->heads, c.h);
    EXPECT_EQ(r.geometry->spt, c.s);
  }
}

// A file of dir holding bytes; its path.
struct Files {
  const TempDir& dir;
  std::string operator()(const std::string& name, const std::vector<uint8_t>& bytes) const {
    test::write_bytes(dir.file(name), bytes);
    return dir.file(name);
  }
};

TEST(DiskImage, GeometryOrAReasonedRefusal) {
  TempDir dir;
  const Files file{dir};
  const std::string fixed = qemu_vhd(dir, "fixed.vhd", "20M", true);
  // A fixed VHD whose data was cut short (its footer kept), and a dynamic one without its end.
  std::vector<uint8_t> truncated = test::read_bytes(fixed);
  truncated.erase(truncated.begin() + 4096, truncated.end() - 512);
  std::vector<uint8_t> cut_dynamic = test::read_bytes(qemu_vhd(dir, "dyn.vhd", "20M", false));
  cut_dynamic.resize(cut_dynamic.size() - 512);
  std::vector<uint8_t> lying = test::read_bytes(fixed);
  lying[lying.size() - 512 + 57] = 99;  // heads changed, checksum not

  std::vector<uint8_t> cut_raw = raw(615, 4, 17);
  cut_raw.resize(std::size_t{100} * 4 * 17 * 512);

  expect_cases({
      {"fixed VHD of 10 MiB", qemu_vhd(dir, "10.vhd", "10M", true), 302, 4, 17, "VHD footer"},
      {"fixed VHD of 20 MiB", fixed, 603, 4, 17, "VHD footer"},
      {"dynamic VHD of 100 MiB", qemu_vhd(dir, "100.vhd", "100M", false), 1004, 12, 17,
       "VHD footer"},
      {"dynamic VHD of 504 MiB", qemu_vhd(dir, "504.vhd", "504M", false), 1024, 16, 63,
       "VHD footer"},
      {"fixed VHD cut short", file("cut.vhd", truncated), 0, 0, 0, "truncated"},
      {"dynamic VHD without its footer", file("cutd.vhd", cut_dynamic), 0, 0, 0, "truncated"},
      {"VHD footer changed", file("lie.vhd", lying), 0, 0, 0, "checksum"},
      {"HDI", file("a.hdi", hdi(615, 4, 17, 615 * 4 * 17 * 512)), 615, 4, 17, "HDI header"},
      {"HDI holding less than its geometry", file("b.hdi", hdi(615, 4, 17, 100 * 512)), 0, 0, 0,
       "needs more sectors"},
      {"HDX", file("a.hdx", hdx(820, 6, 26, 820 * 6 * 26 * 512, 820 * 6 * 26 * 512)), 820, 6, 26,
       "HDX header"},
      {"HDX cut short", file("b.hdx", hdx(820, 6, 26, 820 * 6 * 26 * 512, 4096)), 0, 0, 0,
       "truncated"},
      {"raw with a partition table", file("disk.img", raw(306, 4, 17)), 306, 4, 17,
       "partition table"},
      {"raw whose partition lies", file("lie.img", raw(306, 4, 17, true)), 0, 0, 0,
       "not its last sector"},
      {"raw that ends before its partition", file("cut.img", cut_raw), 0, 0, 0,
       "truncated: partition 1 ends at sector 41819, the file holds 6800 sectors"},
      {"raw without a partition table", file("blank.img", std::vector<uint8_t>(306 * 4 * 17 * 512)),
       0, 0, 0, "the geometry cannot be known"},
      {"empty file", file("empty.img", {}), 0, 0, 0, "the geometry cannot be known"},
      {"missing file", dir.file("none.vhd"), 0, 0, 0, "No such file"},
  });
}

// The sizes in a VHD footer cannot wrap a check, and a dynamic or differencing disk is followed
// to its dynamic header and block table.
TEST(DiskImage, VhdFootersAndDynamicHeadersCheckedAgainstTheFile) {
  TempDir dir;
  const Files file{dir};
  const std::vector<uint8_t> dynamic = test::read_bytes(qemu_vhd(dir, "dyn.vhd", "20M", false));
  ASSERT_GE(dynamic.size(), 2048u);
  // qemu-img puts the footer's copy at 0, the dynamic header at 512, its block table at 1536.
  constexpr std::size_t kHeader = 512;
  const std::size_t footer = dynamic.size() - 512;
  auto changed = [&](auto&& edit) {
    std::vector<uint8_t> b = dynamic;
    edit(b);
    vhd_sum(b, footer, 512, 64);
    vhd_sum(b, kHeader, 1024, 36);
    return b;
  };
  const uint64_t huge = ~uint64_t{0};
  // A block written by qemu-io lies between the block table and the footer.
  const std::string written = qemu_vhd(dir, "written.vhd", "20M", false);
  make("qemu-io -f vpc -c 'write -P 85 0 4k' " + written);
  std::vector<uint8_t> cut_written = test::read_bytes(written);
  ASSERT_GT(cut_written.size(), dynamic.size() + (1 << 20));
  cut_written.erase(cut_written.end() - 512 - (1 << 20), cut_written.end() - 512);
  expect_cases({
      {"fixed footer alone saying 2^64-1 bytes", file("ff.vhd", vhd_footer(huge, 1024, 16, 63, 2)),
       0, 0, 0, "truncated"},
      {"fixed footer alone saying 2^64-512 bytes",
       file("fe.vhd", vhd_footer(huge - 511, 1024, 16, 63, 2)), 0, 0, 0, "truncated"},
      {"dynamic footer alone", file("d.vhd", vhd_footer(20 << 20, 1024, 16, 63, 3)), 0, 0, 0,
       "VHD dynamic header: missing: the file is a footer alone"},
      {"data offset beyond the file",
       file("far.vhd", changed([&](auto& b) { put_be(b, footer + 16, 1 << 20, 8); })), 0, 0, 0,
       "VHD dynamic header: missing: the footer places it at byte 1048576"},
      {"data offset at a footer's copy",
       file("copy.vhd", changed([&](auto& b) { put_be(b, footer + 16, 0, 8); })), 0, 0, 0,
       "no \"cxsparse\" header at byte 0"},
      {"dynamic header changed, checksum not",
       file("sum.vhd",
            [&] {
              std::vector<uint8_t> b = dynamic;
              b[kHeader + 40] ^= 1;
              return b;
            }()),
       0, 0, 0, "VHD dynamic header: its checksum does not match"},
      {"block table beyond the file",
       file("tab.vhd", changed([&](auto& b) { put_be(b, kHeader + 16, 1 << 30, 8); })), 0, 0, 0,
       "entries at byte 1073741824 runs past the end"},
      {"block table too small for the disk",
       file("few.vhd", changed([&](auto& b) { put_be(b, kHeader + 28, 2, 4); })), 0, 0, 0,
       "its block table of 2 blocks of 2097152 bytes cannot hold the 20"},
      {"a block beyond the file",
       file("blk.vhd", changed([&](auto& b) { put_be(b, 1536 + 4 * 3, 0x10000, 4); })), 0, 0, 0,
       "block 3 lies at byte 33554432, beyond the end"},
      {"a block over the footer's copy",
       file("zero.vhd", changed([&](auto& b) { put_be(b, 1536 + 4 * 5, 0, 4); })), 0, 0, 0,
       "block 5 lies at sector 0, over the copy of the footer"},
      {"dynamic VHD with a block written", written, 603, 4, 17, "VHD footer"},
      {"the same with its block cut off", file("cutw.vhd", cut_written), 0, 0, 0,
       "VHD dynamic header: truncated: block 0 lies at byte"},
      {"differencing disk",
       file("diff.vhd", changed([&](auto& b) { put_be(b, footer + 60, 4, 4); })), 603, 4, 17,
       "VHD footer"},
  });
}

// The offset of the first occurrence of text in bytes.
std::size_t find(const std::vector<uint8_t>& bytes, std::string_view text) {
  const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  EXPECT_NE(at, bytes.end()) << text;
  return static_cast<std::size_t>(at - bytes.begin());
}

// A CHD of the versions older chdmans made (3: a header of 120 bytes, 4: of 108): the data's
// size at 28, the metadata's offset at 36, the geometry entry right behind the header.
std::vector<uint8_t> old_chd(int version, std::size_t length) {
  const std::string text = "CYLS:615,HEADS:4,SECS:17,BPS:512";
  std::vector<uint8_t> b(length + 16 + text.size() + 1, 0);
  std::copy_n("MComprHD", 8, b.begin());
  put_be(b, 8, length, 4);
  put_be(b, 12, static_cast<uint64_t>(version), 4);
  put_be(b, 28, 41820 * 512, 8);
  put_be(b, 36, length, 8);
  std::copy_n("GDDD", 4, b.begin() + static_cast<std::ptrdiff_t>(length));
  put_be(b, length + 4, 0x01000000 | (text.size() + 1), 4);
  std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(length + 16));
  return b;
}

// CHDs as chdman makes them, blank or compressed from a raw disk: the geometry given with
// -chs, read back from the hard-disk metadata; then each part of the file damaged in turn.
TEST(DiskImage, ChdGeometryAsChdmanMadeIt) {
  TempDir dir;
  const Files file{dir};
  auto chd = [&](const std::string& name, const std::string& options) {
    make("chdman createhd -o " + dir.file(name) + " " + options + " 2>&1");
    return dir.file(name);
  };
  test::write_bytes(dir.file("zeros.img"), std::vector<uint8_t>(std::size_t{306} * 4 * 17 * 512));
  const std::string blank = chd("blank.chd", "-chs 615,4,17");
  const std::vector<uint8_t> b = test::read_bytes(blank);
  ASSERT_GT(b.size(), 124u);
  const std::size_t meta = find(b, "GDDD");
  auto changed = [&](auto&& edit) {
    std::vector<uint8_t> c = b;
    edit(c);
    return c;
  };
  expect_cases({
      {"blank 615/4/17", blank, 615, 4, 17, "CHD metadata"},
      {"blank 1024/16/63", chd("big.chd", "-chs 1024,16,63"), 1024, 16, 63, "CHD metadata"},
      {"compressed from a raw disk",
       chd("zip.chd", "-i " + dir.file("zeros.img") + " -chs 306,4,17 -c zlib"), 306, 4, 17,
       "CHD metadata"},
      {"sectors of 256 bytes", chd("256.chd", "-chs 100,4,17 -ss 256"), 0, 0, 0,
       "CHD metadata: its sectors are of 256 bytes, not 512"},
      {"more cylinders than its data", file("more.chd", changed([&](auto& c) {
                                              const std::size_t at = find(c, "CYLS:615");
                                              c[at + 5] = '9';
                                            })),
       0, 0, 0, "its geometry 915/4/17 needs more sectors than the 41820 it holds"},
      {"version 3", file("v3.chd", old_chd(3, 120)), 615, 4, 17, "CHD metadata"},
      {"version 4", file("v4.chd", old_chd(4, 108)), 615, 4, 17, "CHD metadata"},
      {"a version 2 header", file("v2.chd", changed([&](auto& c) { c[15] = 2; })), 0, 0, 0,
       "CHD header: version 2: MAME reads versions 3 to 5 only"},
      {"a header of the wrong length", file("len.chd", changed([&](auto& c) { c[11] = 120; })), 0,
       0, 0, "its length is 120 bytes, not the 124 of version 5"},
      {"no hard-disk metadata", file("cd.chd", changed([&](auto& c) { c[meta + 3] = 'X'; })), 0, 0,
       0, "no hard-disk geometry ('GDDD')"},
      {"a list of entries that never ends", file("loop.chd", changed([&](auto& c) {
                                                   c[meta + 3] = 'X';
                                                   put_be(c, meta + 8, meta, 8);
                                                 })),
       0, 0, 0, "its list of entries does not end"},
      {"geometry text not of its form",
       file("text.chd", changed([&](auto& c) { c[find(c, "HEADS")] = 'h'; })), 0, 0, 0,
       "its hard-disk geometry is not the text CYLS:c,HEADS:h,SECS:s,BPS:b"},
      {"cut in its metadata entry",
       file("cut1.chd", {b.begin(), b.begin() + static_cast<std::ptrdiff_t>(meta + 20)}), 0, 0, 0,
       "truncated: its hard-disk geometry runs past the end"},
      {"cut before its metadata",
       file("cut2.chd", {b.begin(), b.begin() + static_cast<std::ptrdiff_t>(meta - 1)}), 0, 0, 0,
       "truncated: an entry at byte"},
      {"cut in its header", file("cut3.chd", {b.begin(), b.begin() + 100}), 0, 0, 0,
       "CHD header: truncated"},
  });
}

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A descriptor file of one flat extent, the geometry lines given.
std::vector<uint8_t> descriptor(const std::string& extent, const std::string& ddb) {
  return bytes_of(
      "# Disk DescriptorFile\nversion=1\nCID=fffffffe\nparentCID=ffffffff\n"
      "createType=\"monolithicFlat\"\n\n# Extent description\n" +
      extent + "\n\n# The Disk Data Base\n#DDB\n\n" + ddb);
}

// VMDKs as qemu-img makes them, which cannot be given a geometry: it writes 16 heads (255 for
// a SCSI adapter), 63 sectors per track and as many cylinders as the size holds. Descriptors
// the test writes give any other geometry, and their extents are checked as files.
TEST(DiskImage, VmdkGeometryFromItsDescriptor) {
  TempDir dir;
  const Files file{dir};
  const std::string sparse = qemu_img(dir, "vmdk", "s.vmdk", "20M");
  const std::string flat = qemu_img(dir, "vmdk", "f.vmdk", "20M", "subformat=monolithicFlat");
  std::vector<uint8_t> no_descriptor = test::read_bytes(sparse);
  put_le(no_descriptor, 28, 0, 8);
  std::vector<uint8_t> cut_sparse = test::read_bytes(sparse);
  cut_sparse.resize(4096);
  file("disk-flat.img", std::vector<uint8_t>(std::size_t{41820} * 512));
  file("short-flat.img", std::vector<uint8_t>(std::size_t{41000} * 512));
  const std::string g615 =
      "ddb.geometry.cylinders = \"615\"\nddb.geometry.heads = \"4\"\n"
      "ddb.geometry.sectors = \"17\"\n";
  expect_cases({
      {"monolithic sparse of 20 MiB", sparse, 40, 16, 63, "VMDK descriptor"},
      {"monolithic sparse, SCSI adapter",
       qemu_img(dir, "vmdk", "l.vmdk", "100M", "adapter_type=lsilogic"), 12, 255, 63,
       "VMDK descriptor"},
      {"stream-optimised", qemu_img(dir, "vmdk", "o.vmdk", "20M", "subformat=streamOptimized"), 40,
       16, 63, "VMDK descriptor"},
      {"descriptor with a flat extent", flat, 40, 16, 63, "VMDK descriptor"},
      {"descriptor with sparse extents",
       qemu_img(dir, "vmdk", "t.vmdk", "20M", "subformat=twoGbMaxExtentSparse"), 40, 16, 63,
       "VMDK descriptor"},
      {"descriptor of 615/4/17",
       file("a.vmdk", descriptor("RW 41820 FLAT \"disk-flat.img\" 0", g615)), 615, 4, 17,
       "VMDK descriptor"},
      {"descriptor of two extents, one of them zeros",
       file("z.vmdk", descriptor("RW 41000 FLAT \"short-flat.img\" 0\nRW 820 ZERO", g615)), 615, 4,
       17, "VMDK descriptor"},
      {"read-only extent named by its whole path",
       file("abs.vmdk",
            descriptor("RDONLY 41820 FLAT \"" + dir.file("disk-flat.img") + "\" 0", g615)),
       615, 4, 17, "VMDK descriptor"},
      {"geometry beyond its extents",
       file("b.vmdk", descriptor("RW 41000 FLAT \"short-flat.img\" 0", g615)), 0, 0, 0,
       "its geometry 615/4/17 needs more sectors than the 41000 it holds"},
      {"flat extent shorter than the descriptor says",
       file("c.vmdk", descriptor("RW 41820 FLAT \"short-flat.img\" 0", g615)), 0, 0, 0,
       "truncated: extent \"short-flat.img\" holds 41000 sectors, the descriptor takes 41820"},
      {"extent missing", file("d.vmdk", descriptor("RW 41820 FLAT \"gone\x1b[31m.img\" 0", g615)),
       0, 0, 0, "extent \"gone\\x1b[31m.img\": No such file"},
      {"flat extent that is no sparse one",
       file("e.vmdk", descriptor("RW 41820 SPARSE \"disk-flat.img\"", g615)), 0, 0, 0,
       "extent \"disk-flat.img\" is no sparse VMDK extent"},
      {"extent line not of its form",
       file("f2.vmdk", descriptor("RW many FLAT \"disk-flat.img\" 0", g615)), 0, 0, 0,
       "line 8 is no extent of the form ACCESS SECTORS TYPE \"FILE\" [OFFSET]"},
      {"no heads",
       file("g.vmdk", descriptor("RW 41820 FLAT \"disk-flat.img\" 0",
                                 "ddb.geometry.cylinders = \"615\"\n"
                                 "ddb.geometry.sectors = \"17\"\n")),
       0, 0, 0, "VMDK descriptor: it gives no ddb.geometry.heads"},
      {"no extent", file("h.vmdk", descriptor("", g615)), 0, 0, 0, "it names no extent"},
      {"sparse without its descriptor", file("n.vmdk", no_descriptor), 0, 0, 0,
       "VMDK header: it embeds no descriptor"},
      {"sparse cut short", file("cut.vmdk", cut_sparse), 0, 0, 0, "VMDK header: truncated"},
  });
}

// VDIs as qemu-img makes them carry no geometry (it leaves the fields 0), which is refused;
// the geometry fields as VirtualBox fills them are read.
TEST(DiskImage, VdiGeometryFromItsHeader) {
  TempDir dir;
  const Files file{dir};
  const std::string made = qemu_img(dir, "vdi", "q.vdi", "21M");
  std::vector<uint8_t> filled = test::read_bytes(made);
  ASSERT_GE(filled.size(), 512u);
  put_le(filled, 0x15C, 615, 4);
  put_le(filled, 0x160, 4, 4);
  put_le(filled, 0x164, 17, 4);
  std::vector<uint8_t> more = filled;
  put_le(more, 0x15C, 700, 4);
  std::vector<uint8_t> sector = filled;
  put_le(sector, 0x168, 4096, 4);
  const std::vector<uint8_t> fixed =
      test::read_bytes(qemu_img(dir, "vdi", "f.vdi", "2M", "static=on"));
  expect_cases({
      {"as qemu-img makes it", made, 0, 0, 0, "VDI header: it gives no geometry (0/0/0)"},
      {"geometry filled in", file("a.vdi", filled), 615, 4, 17, "VDI header"},
      {"geometry beyond the disk", file("b.vdi", more), 0, 0, 0,
       "its geometry 700/4/17 needs more sectors than the 43008 it holds"},
      {"sectors of 4096 bytes", file("c.vdi", sector), 0, 0, 0, "sector size 4096, not 512"},
      {"fixed disk cut short", file("d.vdi", {fixed.begin(), fixed.begin() + 4096}), 0, 0, 0,
       "truncated: the fixed disk's 2 blocks run past the end"},
      {"header cut short", file("e.vdi", {filled.begin(), filled.begin() + 200}), 0, 0, 0,
       "VDI header: truncated"},
  });
}

}  // namespace
}  // namespace gm::commands

namespace gm::commands {
namespace {

// The first sector of the disk, where its partition table is, as each format keeps it: a raw
// disk with a partition table turned into each format by qemu-img and chdman gives its own
// first sector back; a disk never written gives zeros; what is not read says why.
TEST(DiskImage, TheFirstSectorOfEachFormat) {
  TempDir dir;
  const Files file{dir};
  const std::vector<uint8_t> disk = raw(615, 4, 17);
  const std::vector<uint8_t> first(disk.begin(), disk.begin() + 512);
  const std::string r = file("c.img", disk);
  const auto convert = [&](const std::string& format, const std::string& name,
                           const std::string& options = "") {
    make("qemu-img convert -q -f raw -O " + format + (options.empty() ? "" : " -o " + options) +
         " " + r + " " + dir.file(name));
    return dir.file(name);
  };
  // qemu-img leaves a VDI's geometry 0: filled in as VirtualBox fills it.
  std::vector<uint8_t> vdi = test::read_bytes(convert("vdi", "c.vdi"));
  ASSERT_GE(vdi.size(), 512u);
  put_le(vdi, 0x15C, 615, 4);
  put_le(vdi, 0x160, 4, 4);
  put_le(vdi, 0x164, 17, 4);
  std::vector<uint8_t> hdx_disk = hdx(615, 4, 17, disk.size(), disk.size());
  std::copy(disk.begin(), disk.end(), hdx_disk.begin() + 40);
  make("chdman createhd -i " + r + " -o " + dir.file("none.chd") + " -chs 615,4,17 -c none 2>&1");
  make("chdman createhd -i " + r + " -o " + dir.file("zip.chd") + " -chs 615,4,17 2>&1");
  make("chdman createhd -o " + dir.file("blank.chd") + " -chs 615,4,17 -c none 2>&1");
  const struct {
    const char* what;
    std::string path;
    bool zeros;       // a disk never written
    const char* why;  // not read: why; empty when read
  } cases[] = {
      {"raw", r, false, ""},
      {"fixed VHD", convert("vpc", "f.vhd", "subformat=fixed"), false, ""},
      {"dynamic VHD", convert("vpc", "d.vhd"), false, ""},
      {"dynamic VHD never written", qemu_vhd(dir, "blank.vhd", "21M", false), true, ""},
      {"sparse VMDK", convert("vmdk", "c.vmdk"), false, ""},
      {"stream-optimized VMDK", convert("vmdk", "s.vmdk", "subformat=streamOptimized"), false,
       "its grains are compressed"},
      {"dynamic VDI", file("c.vdi", vdi), false, ""},
      {"HDX", file("c.hdx", hdx_disk), false, ""},
      {"uncompressed CHD", dir.file("none.chd"), false, ""},
      {"blank CHD", dir.file("blank.chd"), true, ""},
      {"compressed CHD", dir.file("zip.chd"), false, "a compressed CHD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DiskImageResult d = read_disk_image(c.path);
    ASSERT_TRUE(d.geometry) << d.error;
    if (*c.why != '\0') {
      EXPECT_TRUE(d.first_sector.empty());
      EXPECT_NE(d.first_sector_why.find(c.why), std::string::npos) << d.first_sector_why;
    } else if (c.zeros) {
      EXPECT_EQ(d.first_sector, std::vector<uint8_t>(512, 0)) << d.first_sector_why;
    } else {
      EXPECT_EQ(d.first_sector, first) << d.first_sector_why;
    }
  }
}

}  // namespace
}  // namespace gm::commands
