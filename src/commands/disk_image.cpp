/*
 * Finds a hard-disk image's cylinders, heads and sectors per track by offering the opened file to
 * one format reader after another until one recognises it. The readers share an ImageFile with the
 * descriptor, the size and the first bytes, and answer with a Found: an unrecognised one lets the
 * next reader try, while a geometry or a refusal ends the search. The HDI test, which has no
 * signature to go by, and the partition table come last.
 */
#include "commands/disk_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "commands/disk_image_formats.h"
#include "machine/fd.h"

namespace gm::commands {
namespace disk_formats {

// Takes the highest byte first, so bytes 00 02 00 00 give 512. The result holds at most 8 bytes,
// and the caller makes sure that n bytes are there.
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

// The buffer always ends up len bytes long: after a false return it holds what was read, then
// zeros, so its size does not tell how much the file gave.
bool read_at(int fd, uint64_t offset, std::vector<uint8_t>& buf, std::size_t len) {
  buf.assign(len, 0);
  std::size_t done = 0;
  while (done < len) {
    const ssize_t n = ::pread(fd, buf.data() + done, len - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the end of the file came before len bytes; a negative count is a real error, as
    // EINTR was retried above.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Marked as recognised although it carries no geometry, so that no later reader tries the file and
// hides the reason.
Found refuse(const std::string& format, const std::string& why) {
  Found f;
  f.recognised = true;
  f.r.format = format;
  f.r.error = format + ": " + why;
  return f;
}

Found checked(const std::string& format, uint64_t cyls, uint64_t heads, uint64_t spt,
              uint64_t data_bytes) {
  const std::string geometry =
      std::to_string(cyls) + "/" + std::to_string(heads) + "/" + std::to_string(spt);
  // The ranges come first because the product below relies on them. For 1024/16/63 the data must
  // hold at least 1032192 sectors; more than that is accepted.
  if (cyls < 1 || cyls > 65535 || heads < 1 || heads > 255 || spt < 1 || spt > 255)
    return refuse(format, "its geometry " + geometry + " is no drive's");
  // At most 65535 * 255 * 255 sectors: the product cannot overflow.
  if (cyls * heads * spt > data_bytes / kSector)
    return refuse(format, "its geometry " + geometry + " needs more sectors than the " +
                              std::to_string(data_bytes / kSector) + " it holds");
  Found f;
  f.recognised = true;
  f.r.format = format;
  f.r.geometry = DiskGeometry{static_cast<unsigned>(cyls), static_cast<unsigned>(heads),
                              static_cast<unsigned>(spt)};
  return f;
}

}  // namespace disk_formats

namespace {

using namespace disk_formats;

constexpr uint64_t kHdxSignature = 0xD778A82044445459ULL;

// HDI: little-endian 32-bit fields: header size at 8, data size at 12, sector size at 16,
// then sectors per track, heads and cylinders.
Found hdi(const ImageFile& f) {
  const uint8_t* h = f.head.data();
  const uint64_t header = le(&h[8], 4), data = le(&h[12], 4), sector = le(&h[16], 4);
  if (sector != kSector)
    return refuse("HDI header", "sector size " + std::to_string(sector) + ", not 512");
  // Both fields are 32 bits wide in 64-bit variables, so the sum in the message cannot wrap.
  if (!inside(header, data, f.size))
    return refuse("HDI header", "truncated: header and data take " + std::to_string(header + data) +
                                    " bytes, the file holds " + std::to_string(f.size));
  return checked("HDI header", le(&h[28], 4), le(&h[24], 4), le(&h[20], 4), data);
}

// HDX: a 64-bit signature, the data size (64 bits), sector size, sectors per track, heads and
// cylinders; the data starts at 40.
Found hdx(const ImageFile& f) {
  constexpr uint64_t kBase = 40;
  const uint8_t* h = f.head.data();
  const uint64_t data = le(&h[8], 8), sector = le(&h[16], 4);
  if (sector != kSector)
    return refuse("HDX header", "sector size " + std::to_string(sector) + ", not 512");
  // The data size is a full 64-bit field here, so adding kBase to it could wrap; inside subtracts
  // instead, and the message gives the size alone.
  if (!inside(kBase, data, f.size))
    return refuse("HDX header", "truncated: the header says " + std::to_string(data) +
                                    " bytes of data, the file holds " +
                                    std::to_string(f.size < kBase ? 0 : f.size - kBase));
  return checked("HDX header", le(&h[28], 4), le(&h[24], 4), le(&h[20], 4), data);
}

// A raw image: the heads and sectors per track that the ends of its partitions imply (their
// CHS end fields, checked against their LBA fields), the cylinders from the file's size. The
// file must hold every partition to its last sector.
Found raw(const ImageFile& f) {
  const std::string format = "partition table";
  const std::vector<uint8_t>& mbr = f.head;
  if (mbr[510] != 0x55 || mbr[511] != 0xAA) return {};
  uint64_t heads = 0, spt = 0, last_of_all = 0;
  // Counts from 1 for the messages; 0 means that no used entry has been seen.
  int last_partition = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t* e = &mbr[446 + 16 * i];
    const uint64_t count = le(e + 12, 4);
    if (e[4] == 0 || count == 0) continue;
    // A boot flag other than 0 or 0x80 makes the file unrecognised rather than refused, since boot
    // sectors without a partition table can end in the same 55 AA.
    if (e[0] != 0 && e[0] != 0x80) return {};  // not a partition table
    const uint64_t last = le(e + 8, 4) + count - 1;
    // The test for 0 lets the first used entry in even when its last sector is 0, which is not
    // greater than the initial value.
    if (last_partition == 0 || last > last_of_all) {
      last_of_all = last;
      last_partition = i + 1;
    }
    // The sector byte lends its top two bits to the cylinder: bytes FF FF mean sector 63 and
    // cylinder 768 + 255 = 1023.
    const uint64_t end_head = e[5], end_sector = e[6] & 63u, end_cyl = ((e[6] & 0xC0u) << 2) | e[7];
    if (end_sector == 0)
      return refuse(format, "partition " + std::to_string(i + 1) + " ends at sector 0");
    if (end_cyl == 1023) continue;  // beyond what CHS can say: no help
    // Heads count from 0 and sectors from 1, so an end on the last head and sector of a cylinder
    // gives both totals: head 15, sector 63 means 16 heads and 63 sectors.
    const uint64_t h = end_head + 1, s = end_sector;
    if (heads != 0 && (h != heads || s != spt))
      return refuse(format, "its partitions disagree on the heads and sectors per track");
    heads = h;
    spt = s;
    // Catches a partition that does not end on a cylinder boundary, whose end would imply a wrong
    // geometry. With 16 heads and 63 sectors, an end at 1/15/63 is sector (1 * 16 + 15) * 63 + 62
    // = 2015.
    if ((end_cyl * h + end_head) * s + end_sector - 1 != last)
      return refuse(format, "partition " + std::to_string(i + 1) +
                                " ends at a cylinder/head/sector that is not its last sector");
  }
  if (last_partition == 0)
    return refuse(format, "the partition table is empty: the geometry cannot be known");
  if (last_of_all >= f.size / kSector)
    return refuse(format, "truncated: partition " + std::to_string(last_partition) +
                              " ends at sector " + std::to_string(last_of_all) +
                              ", the file holds " + std::to_string(f.size / kSector) + " sectors");
  if (heads == 0)
    return refuse(format, "the partitions end beyond cylinder 1023: the geometry cannot be known");
  // Neither divisor is zero by now. The division drops a partial cylinder at the end: 528482304
  // bytes at 16 heads and 63 sectors are 1024 cylinders, and up to 516095 bytes more change
  // nothing.
  return checked(format, f.size / (heads * spt * kSector), heads, spt, f.size);
}

// HDI starts with a zero word and a header of a whole number of sectors.
bool looks_like_hdi(const ImageFile& f) {
  const uint8_t* h = f.head.data();
  // The size test must stay first, as it guards the reads after it and those in hdi, which go up
  // to byte 31. A sector size other than 512 still passes, so that hdi can refuse it with a
  // reason.
  return f.head.size() >= 32 && le(h, 4) == 0 && le(&h[8], 4) >= 32 &&
         le(&h[8], 4) % kSector == 0 && le(&h[16], 4) != 0;
}

}  // namespace

DiskImageResult read_disk_image(const std::string& path) {
  DiskImageResult out;
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the file's type is known
  // only after the fstat on this descriptor.
  const machine::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
    out.error = path + ": " + std::strerror(errno);
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.error = path + ": not a regular file";
    return out;
  }
  ImageFile f{path, fd.get(), static_cast<uint64_t>(st.st_size), {}};
  const bool whole_head = read_at(f.fd, 0, f.head, kSector);
  // A short file is read again at its own length, so that head.size() is the number of bytes the
  // file has and not 512 with zeros behind them.
  if (!whole_head) read_at(f.fd, 0, f.head, static_cast<std::size_t>(std::min(f.size, kSector)));

  Found found = vhd(f);
  if (!found.recognised) found = chd(f);
  if (!found.recognised) found = vmdk(f);
  if (!found.recognised) found = vdi(f);
  // The whole_head test covers the eight signature bytes and the fields that hdx reads without
  // checking the size itself.
  if (!found.recognised && whole_head && le(f.head.data(), 8) == kHdxSignature) found = hdx(f);
  if (!found.recognised && looks_like_hdi(f)) found = hdi(f);
  // Needs all 512 bytes, because raw looks at bytes 510 and 511 straight away.
  if (!found.recognised && whole_head) found = raw(f);
  if (!found.recognised) {
    out.error = path +
                ": neither a VHD, CHD, VMDK, VDI, HDI or HDX image nor a disk with a partition "
                "table: the geometry cannot be known";
    return out;
  }
  out = found.r;
  // The readers' reasons name only the format; the path is put before them here.
  if (!out.error.empty()) out.error = path + ": " + out.error;
  return out;
}

}  // namespace gm::commands
