#include "host/disk_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/fd.h"

namespace gm::host {
namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kHdxSignature = 0xD778A82044445459ULL;

uint64_t le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

uint64_t be(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// Reads len bytes at offset; false when the file is shorter.
bool read_at(int fd, uint64_t offset, std::vector<uint8_t>& buf, std::size_t len) {
  buf.assign(len, 0);
  std::size_t done = 0;
  while (done < len) {
    const ssize_t n = ::pread(fd, buf.data() + done, len - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

struct Found {
  DiskImageResult r;
  bool recognised = false;
};

Found refuse(const std::string& format, const std::string& why) {
  Found f;
  f.recognised = true;
  f.r.format = format;
  f.r.error = format + ": " + why;
  return f;
}

Found accept(const std::string& format, uint64_t cyls, uint64_t heads, uint64_t spt) {
  Found f;
  f.recognised = true;
  f.r.format = format;
  f.r.geometry = DiskGeometry{static_cast<unsigned>(cyls), static_cast<unsigned>(heads),
                              static_cast<unsigned>(spt)};
  return f;
}

// The geometry fields of a header, checked against the data the image holds.
Found checked(const std::string& format, uint64_t cyls, uint64_t heads, uint64_t spt,
              uint64_t data_bytes) {
  if (cyls < 1 || cyls > 65535 || heads < 1 || heads > 255 || spt < 1 || spt > 255)
    return refuse(format, "its geometry " + std::to_string(cyls) + "/" + std::to_string(heads) +
                              "/" + std::to_string(spt) + " is no drive's");
  if (cyls * heads * spt * kSector > data_bytes)
    return refuse(format, "its geometry " + std::to_string(cyls) + "/" + std::to_string(heads) +
                              "/" + std::to_string(spt) + " needs more sectors than the " +
                              std::to_string(data_bytes / kSector) + " it holds");
  return accept(format, cyls, heads, spt);
}

// A VHD ends with a 512-byte footer (a dynamic one also starts with a copy): big-endian
// fields, the geometry at 56, the disk type at 60, a one's-complement checksum at 64.
Found vhd(int fd, uint64_t size) {
  std::vector<uint8_t> f;
  const bool tail = size >= kSector && read_at(fd, size - kSector, f, kSector) &&
                    std::memcmp(f.data(), "conectix", 8) == 0;
  if (!tail) {
    std::vector<uint8_t> head;
    if (read_at(fd, 0, head, 8) && std::memcmp(head.data(), "conectix", 8) == 0)
      return refuse("VHD", "truncated: the footer at the end of the file is missing");
    return {};
  }
  uint32_t sum = 0;
  for (std::size_t i = 0; i < kSector; ++i)
    if (i < 64 || i >= 68) sum += f[i];
  if (static_cast<uint32_t>(~sum) != be(&f[64], 4))
    return refuse("VHD footer", "its checksum does not match its contents");
  const uint64_t disk_type = be(&f[60], 4);
  const uint64_t current = be(&f[48], 8);
  if (disk_type != 2 && disk_type != 3 && disk_type != 4)
    return refuse("VHD footer", "unknown disk type " + std::to_string(disk_type));
  if (disk_type == 2 && size < current + kSector)
    return refuse("VHD footer", "truncated: the footer says " + std::to_string(current) +
                                    " bytes of data, the file holds " +
                                    std::to_string(size - kSector));
  return checked("VHD footer", be(&f[56], 2), f[58], f[59], current);
}

// HDI: little-endian 32-bit fields: header size at 8, data size at 12, sector size at 16,
// then sectors per track, heads and cylinders.
Found hdi(uint64_t size, const std::vector<uint8_t>& h) {
  const uint64_t header = le(&h[8], 4), data = le(&h[12], 4), sector = le(&h[16], 4);
  if (sector != kSector)
    return refuse("HDI header", "sector size " + std::to_string(sector) + ", not 512");
  if (header + data > size)
    return refuse("HDI header", "truncated: header and data take " + std::to_string(header + data) +
                                    " bytes, the file holds " + std::to_string(size));
  return checked("HDI header", le(&h[28], 4), le(&h[24], 4), le(&h[20], 4), data);
}

// HDX: a 64-bit signature, the data size (64 bits), sector size, sectors per track, heads and
// cylinders; the data starts at 40.
Found hdx(uint64_t size, const std::vector<uint8_t>& h) {
  constexpr uint64_t kBase = 40;
  const uint64_t data = le(&h[8], 8), sector = le(&h[16], 4);
  if (sector != kSector)
    return refuse("HDX header", "sector size " + std::to_string(sector) + ", not 512");
  if (size < kBase || data > size - kBase)
    return refuse("HDX header", "truncated: the header says " + std::to_string(data) +
                                    " bytes of data, the file holds " +
                                    std::to_string(size < kBase ? 0 : size - kBase));
  return checked("HDX header", le(&h[28], 4), le(&h[24], 4), le(&h[20], 4), data);
}

// A raw image: the heads and sectors per track that the ends of its partitions imply (their
// CHS end fields, checked against their LBA fields), the cylinders from the file's size.
Found raw(uint64_t size, const std::vector<uint8_t>& mbr) {
  const std::string format = "partition table";
  if (mbr[510] != 0x55 || mbr[511] != 0xAA) return {};
  uint64_t heads = 0, spt = 0;
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    const uint8_t* e = &mbr[446 + 16 * i];
    const uint64_t count = le(e + 12, 4);
    if (e[4] == 0 || count == 0) continue;
    if (e[0] != 0 && e[0] != 0x80) return {};  // not a partition table
    any = true;
    const uint64_t end_head = e[5], end_sector = e[6] & 63u, end_cyl = ((e[6] & 0xC0u) << 2) | e[7];
    if (end_sector == 0)
      return refuse(format, "partition " + std::to_string(i + 1) + " ends at sector 0");
    if (end_cyl == 1023) continue;  // beyond what CHS can say: no help
    const uint64_t h = end_head + 1, s = end_sector;
    if (heads != 0 && (h != heads || s != spt))
      return refuse(format, "its partitions disagree on the heads and sectors per track");
    heads = h;
    spt = s;
    const uint64_t last = le(e + 8, 4) + count - 1;
    if ((end_cyl * h + end_head) * s + end_sector - 1 != last)
      return refuse(format, "partition " + std::to_string(i + 1) +
                                " ends at a cylinder/head/sector that is not its last sector");
  }
  if (!any) return refuse(format, "the partition table is empty: the geometry cannot be known");
  if (heads == 0)
    return refuse(format, "the partitions end beyond cylinder 1023: the geometry cannot be known");
  const uint64_t cyls = size / (heads * spt * kSector);
  return checked(format, cyls, heads, spt, size);
}

}  // namespace

DiskImageResult read_disk_image(const std::string& path) {
  DiskImageResult out;
  const machine::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
    out.error = path + ": " + std::strerror(errno);
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.error = path + ": not a regular file";
    return out;
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  std::vector<uint8_t> head;
  const bool has_head = read_at(fd.get(), 0, head, kSector);

  Found f = vhd(fd.get(), size);
  if (!f.recognised && has_head && le(head.data(), 8) == kHdxSignature) f = hdx(size, head);
  if (!f.recognised && size >= 32) {
    std::vector<uint8_t> h;
    // HDI starts with a zero word and a header of a whole number of sectors.
    if (read_at(fd.get(), 0, h, 32) && le(h.data(), 4) == 0 && le(&h[8], 4) >= 32 &&
        le(&h[8], 4) % kSector == 0 && le(&h[16], 4) != 0)
      f = hdi(size, h);
  }
  if (!f.recognised && has_head) f = raw(size, head);
  if (!f.recognised) {
    out.error = path +
                ": neither a VHD, HDI or HDX image nor a disk with a partition table: "
                "the geometry cannot be known";
    return out;
  }
  out = f.r;
  if (!out.error.empty()) out.error = path + ": " + out.error;
  return out;
}

}  // namespace gm::host
