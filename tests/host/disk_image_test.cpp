// Disk image geometry: VHDs made by qemu-img, HDI and HDX headers, raw images with and without
// a partition table, and the truncated or lying ones that are refused with the reason.
#include "host/disk_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/harness.h"

namespace gm::host {
namespace {

using test::TempDir;

// Writes the low n bytes of v, lowest first: 4096 in 4 bytes becomes 00 10 00 00. The caller must
// have made b long enough.
void put_le(std::vector<uint8_t>& b, std::size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// An HDI image with a 4096-byte header and data bytes of zeros behind it. The data size is given
// apart from the geometry, so a caller can make an image too small for the geometry it claims.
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

// The header claims data bytes while the file holds file_data after its 40-byte header. Equal
// values make a whole image, and a smaller file_data one that was cut short.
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

// A raw disk of c/h/s whose one partition fills it, its end given in CHS and LBA.
std::vector<uint8_t> raw(unsigned c, unsigned h, unsigned s, bool lying = false) {
  // c is widened first, so the product is worked out in size_t and not in unsigned int.
  std::vector<uint8_t> b(std::size_t{c} * h * s * 512, 0);
  uint8_t* e = &b[446];
  e[0] = 0x80;
  e[1] = 1;  // starts at 0/1/1
  e[2] = 1;
  e[4] = 0x06;
  // Cylinders and heads count from 0 in a partition entry, so the last ones are c - 1 and h - 1;
  // sectors count from 1, so the last is s itself.
  const unsigned end_c = c - 1, end_h = h - 1;
  e[5] = static_cast<uint8_t>(end_h);
  // The sector takes the low six bits, and bits 8 and 9 of the cylinder go in the top two. For
  // 306/4/17 the last cylinder is 305 (131h), so this byte is 11h | 40h = 51h and the next one
  // 31h.
  e[6] = static_cast<uint8_t>(s | ((end_c >> 2) & 0xC0));
  e[7] = static_cast<uint8_t>(end_c & 0xFF);
  // The partition leaves out the first track: 306 * 4 * 17 - 17 = 20791 sectors. A lying one
  // claims 100 more, so its length no longer agrees with its CHS end.
  const uint32_t first = s, count = c * h * s - s + (lying ? 100 : 0);
  for (int i = 0; i < 4; ++i) {
    e[8 + i] = static_cast<uint8_t>(first >> (8 * i));
    e[12 + i] = static_cast<uint8_t>(count >> (8 * i));
  }
  b[510] = 0x55;
  b[511] = 0xAA;
  return b;
}

std::string qemu_vhd(const TempDir& dir, const std::string& name, const std::string& size,
                     bool fixed) {
  const std::string path = dir.file(name);
  const std::string cmd = "qemu-img create -q -f vpc " +
                          std::string(fixed ? "-o subformat=fixed " : "") + path + " " + size;
  // This has to be EXPECT, as the ASSERT macros return without a value and cannot stand in a
  // function that returns a string.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << " (qemu-img is in Debian's qemu-utils)";
  return path;
}

struct Case {
  std::string what;
  std::string path;
  unsigned c, h, s;  // expected geometry; 0: refused
  // For an accepted image this is the whole format name; for a refused one, a part of the error
  // message.
  std::string format_or_reason;
};

TEST(DiskImage, GeometryOrAReasonedRefusal) {
  TempDir dir;
  // Writes the bytes and hands back the path, so that the table below can make its files in place.
  auto file = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    test::write_bytes(dir.file(name), bytes);
    return dir.file(name);
  };
  const std::string fixed = qemu_vhd(dir, "fixed.vhd", "20M", true);
  // A fixed VHD whose data was cut short (its footer kept), and a dynamic one without its end.
  std::vector<uint8_t> truncated = test::read_bytes(fixed);
  // Keeps the first 4096 bytes and the last 512, the footer. The footer is still intact, so only
  // the file's length can give the cut away.
  truncated.erase(truncated.begin() + 4096, truncated.end() - 512);
  std::vector<uint8_t> cut_dynamic = test::read_bytes(qemu_vhd(dir, "dyn.vhd", "20M", false));
  cut_dynamic.resize(cut_dynamic.size() - 512);
  std::vector<uint8_t> lying = test::read_bytes(fixed);
  lying[lying.size() - 512 + 57] = 99;  // heads changed, checksum not

  // The VHD geometries are those with just enough cylinders for the size asked for: 20 MiB is
  // 40960 sectors, and 603 * 4 * 17 = 41004 holds them where 602 cylinders would give 40936. For
  // 504 MiB, 1024 * 16 * 63 fits exactly.
  const std::vector<Case> cases = {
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
      {"raw without a partition table", file("blank.img", std::vector<uint8_t>(306 * 4 * 17 * 512)),
       0, 0, 0, "the geometry cannot be known"},
      {"empty file", file("empty.img", {}), 0, 0, 0, "the geometry cannot be known"},
      {"missing file", dir.file("none.vhd"), 0, 0, 0, "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DiskImageResult r = read_disk_image(c.path);
    // An expected cylinder count of 0 marks a refusal. The message must then name the file as well
    // as the reason.
    if (c.c == 0) {
      EXPECT_FALSE(r.geometry);
      EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
      EXPECT_NE(r.error.find(c.format_or_reason), std::string::npos) << r.error;
      continue;
    }
    // An assertion, because the geometry is dereferenced below and must be there.
    ASSERT_TRUE(r.geometry) << r.error;
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.format, c.format_or_reason);
    EXPECT_EQ(r.geometry->cyls, c.c);
    EXPECT_EQ(r.geometry->heads, c.h);
    EXPECT_EQ(r.geometry->spt, c.s);
  }
}

}  // namespace
}  // namespace gm::host
