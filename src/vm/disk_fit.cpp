/*
 * Works out the heads and sectors per track behind a disk's partitions from the end addresses in
 * its first sector, and words the conflicts between a drive type and a disk. partition_geometry
 * gives a geometry only when the usable entries agree; otherwise it says why not.
 * disk_fit_problems compares the type with the disk's geometry and with the partitions' geometry
 * separately, so one type can earn a line for each.
 */
#include "vm/disk_fit.h"

namespace gm::vm {
namespace {

constexpr std::size_t kEntries = 446, kSignature = 510;

// The top byte is widened before its shift, because 80h shifted left by 24 does not fit a signed
// int.
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
         (static_cast<uint32_t>(p[3]) << 24);
}

std::string plural(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "4 heads", "17 sectors per track" or "4 heads and 17 sectors per track": of the two, those
// that differ from the other side's.
std::string differing(uint32_t heads, uint32_t sectors, bool heads_differ, bool sectors_differ) {
  std::string s;
  if (heads_differ) s = plural(heads, "head", "heads");
  if (heads_differ && sectors_differ) s += " and ";
  if (sectors_differ) s += plural(sectors, "sector per track", "sectors per track");
  return s;
}

}  // namespace

PartitionsRead partition_geometry(std::span<const uint8_t> mbr) {
  PartitionsRead r;
  if (mbr.size() < 512 || mbr[kSignature] != 0x55 || mbr[kSignature + 1] != 0xAA) {
    r.why = "the first sector holds no partition table";
    return r;
  }
  // Zero means that no entry has given a usable end yet.
  uint32_t heads = 0, spt = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t* e = &mbr[kEntries + 16 * static_cast<std::size_t>(i)];
    const uint64_t count = le32(e + 12);
    // Skipping a zero count also keeps the subtraction of 1 below from wrapping when the start is
    // 0 too.
    if (e[4] == 0 || count == 0) continue;
    // One bad boot flag condemns the sector, so whatever earlier entries put in r is dropped.
    if (e[0] != 0 && e[0] != 0x80) {
      r = PartitionsRead{};
      r.why = "the first sector holds no partition table";
      return r;
    }
    const uint64_t last = le32(e + 8) + count - 1;
    if (r.last_partition == 0 || last > r.last_sector) {
      r.last_sector = last;
      r.last_partition = i + 1;
    }
    // The sector byte holds the sector in its low six bits and cylinder bits 8 and 9 in its top
    // two: C1h followed by 05h is sector 1 of cylinder 773.
    const uint32_t end_head = e[5], end_sector = e[6] & 63u;
    const uint32_t end_cyl = ((e[6] & 0xC0u) << 2) | e[7];
    const std::string name = std::string("partition ").append(std::to_string(i + 1));
    if (end_sector == 0 && r.why.empty()) r.why = name + " ends at sector 0";
    if (end_sector == 0 || end_cyl == 1023) continue;  // beyond what CHS can say: no help
    // Heads count from 0 and sectors from 1, so an end at head 15, sector 63 means 16 heads and 63
    // sectors per track. At cylinder 100 that end is sector (100 * 16 + 15) * 63 + 62 = 101807,
    // which must equal last.
    const uint32_t h = end_head + 1, s = end_sector;
    if (heads != 0 && (h != heads || s != spt) && r.why.empty())
      r.why = "its partitions disagree on the heads and sectors per track";
    if ((uint64_t{end_cyl} * h + end_head) * s + end_sector - 1 != last && r.why.empty())
      r.why = name + " ends at a cylinder/head/sector that is not its last sector";
    heads = h;
    spt = s;
  }
  r.table = true;
  if (!r.why.empty()) return r;
  if (r.last_partition == 0) {
    r.why = "the partition table is empty";
  } else if (heads == 0) {
    // Reaching here with no reason recorded means that the entries in use all ended at cylinder
    // 1023.
    r.beyond_chs = true;
    r.why = "the partitions end beyond cylinder 1023";
  } else {
    r.geometry = PartitionGeometry{heads, spt};
  }
  return r;
}

std::vector<std::string> disk_fit_problems(const DiskFit& f) {
  std::vector<std::string> lines;
  const std::string type = std::string("type ").append(std::to_string(f.type));
  const bool bochs = !f.emulator || *f.emulator == Emulator::Bochs;
  if (bochs && f.disk && f.disk->heads != 0 && f.disk->sectors != 0) {
    // Bochs aborts the BIOS's "initialize drive parameters" unless the sectors per track and
    // the highest head are the drive's own; a highest head of 0 it lets pass.
    const bool heads = f.heads != f.disk->heads, sectors = f.sectors != f.disk->sectors;
    // A sector mismatch is refused even for a type with 1 head; only a pure head mismatch can
    // reach the branch below.
    if (sectors || (heads && f.heads > 1)) {
      lines.push_back("Bochs will refuse: " + type + " has " +
                      differing(f.heads, f.sectors, heads, sectors) + ", the image has " +
                      (heads && sectors ? std::to_string(f.disk->heads) + " and " +
                                              std::to_string(f.disk->sectors)
                                        : std::to_string(heads ? f.disk->heads : f.disk->sectors)));
    } else if (heads) {
      lines.push_back("Bochs lets " + type + "'s 1 head pass but addresses the image with its " +
                      plural(f.disk->heads, "head", "heads") +
                      ": this type reads it at the wrong sectors");
    }
  }
  if (f.partitions) {
    const bool heads = f.heads != f.partitions->heads, sectors = f.sectors != f.partitions->sectors;
    if (heads || sectors)
      lines.push_back("the partitions were made with " +
                      differing(f.partitions->heads, f.partitions->sectors, heads, sectors) +
                      ": this type reads them at the wrong sectors");
  }
  return lines;
}

}  // namespace gm::vm
