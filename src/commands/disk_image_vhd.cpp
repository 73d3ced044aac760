// VHD: a 512-byte footer at the end of the file (a dynamic or differencing disk also starts
// with a copy of it), big-endian fields: the data offset at 16, the current size at 48, the
// geometry at 56, the disk type at 60 (2 fixed, 3 dynamic, 4 differencing) and a one's
// complement checksum at 64. A dynamic or differencing disk keeps its blocks behind a
// 1,024-byte dynamic header ("cxsparse") at the data offset: the block table's offset at 16,
// its number of entries at 28, the block size at 32 and a checksum of its own at 36. Each
// entry of the table is the first sector of a block (its sector bitmap, then its data), or
// FFFFFFFFh for a block never written.
#include <algorithm>
#include <cstring>
#include <string>

#include "commands/disk_image_formats.h"

namespace gm::commands::disk_formats {
namespace {

constexpr uint64_t kDynamicHeader = 1024;
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

// The one's complement of the sum of the bytes, the checksum's own four bytes left out.
uint32_t vhd_checksum(const std::vector<uint8_t>& bytes, std::size_t checksum_at) {
  uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (i < checksum_at || i >= checksum_at + 4) sum += bytes[i];
  return ~sum;
}

// What is wrong with the dynamic header and block table of a disk whose footer starts at end
// and says current bytes; empty when nothing is.
std::string dynamic_fault(const ImageFile& f, const std::vector<uint8_t>& footer,
                          uint64_t current) {
  const uint64_t end = f.size - kSector;
  const uint64_t at = be(&footer[16], 8);
  if (end == 0) return "missing: the file is a footer alone (512 bytes)";
  if (!inside(at, kDynamicHeader, end))
    return "missing: the footer places it at byte " + std::to_string(at) + ", and the " +
           std::to_string(f.size) + " bytes of the file hold no 1024-byte header there";
  std::vector<uint8_t> h;
  if (!read_at(f.fd, at, h, kDynamicHeader) || std::memcmp(h.data(), "cxsparse", 8) != 0)
    return "missing: no \"cxsparse\" header at byte " + std::to_string(at) +
           ", where the footer places it";
  if (vhd_checksum(h, 36) != be(&h[36], 4)) return "its checksum does not match its contents";
  const uint64_t table = be(&h[16], 8), entries = be(&h[28], 4), block = be(&h[32], 4);
  if (block < kSector || (block & (block - 1)) != 0)
    return "its block size " + std::to_string(block) + " is not a power of two of 512 or more";
  if (entries * block < current)
    return "its block table of " + std::to_string(entries) + " blocks of " + std::to_string(block) +
           " bytes cannot hold the " + std::to_string(current) + " bytes of the disk";
  if (!inside(table, entries * 4, end))
    return "truncated: its block table of " + std::to_string(entries) + " entries at byte " +
           std::to_string(table) + " runs past the end of the file";
  // A block's bitmap has a bit for each of its sectors, in whole sectors.
  const uint64_t bitmap = (block / kSector / 8 + kSector - 1) / kSector * kSector;
  // The entries past the disk's size are never read: only those before it are checked.
  const uint64_t used = std::min(entries, current / block + (current % block != 0));
  constexpr uint64_t kChunk = 16384;  // entries read at once
  std::vector<uint8_t> chunk;
  for (uint64_t first = 0; first < used; first += kChunk) {
    const uint64_t n = std::min(kChunk, used - first);
    if (!read_at(f.fd, table + first * 4, chunk, n * 4))
      return "truncated: its block table could not be read";
    for (uint64_t i = 0; i < n; ++i) {
      const uint64_t sector = be(&chunk[i * 4], 4);
      if (sector == kNoBlock) continue;
      // The file starts with the footer's copy: no block lies there (nor in a hole of a
      // sparse file's table, which reads as zeros and so ends the walk at once).
      if (sector == 0)
        return "block " + std::to_string(first + i) +
               " lies at sector 0, over the copy of the footer";
      if (!inside(sector * kSector, bitmap + block, end))
        return "truncated: block " + std::to_string(first + i) + " lies at byte " +
               std::to_string(sector * kSector) + ", beyond the end of the file's data";
    }
  }
  return {};
}

}  // namespace

Found vhd(const ImageFile& f) {
  std::vector<uint8_t> footer;
  const bool tail = f.size >= kSector && read_at(f.fd, f.size - kSector, footer, kSector) &&
                    std::memcmp(footer.data(), "conectix", 8) == 0;
  if (!tail) {
    if (f.head.size() >= 8 && std::memcmp(f.head.data(), "conectix", 8) == 0)
      return refuse("VHD", "truncated: the footer at the end of the file is missing");
    return {};
  }
  if (vhd_checksum(footer, 64) != be(&footer[64], 4))
    return refuse("VHD footer", "its checksum does not match its contents");
  const uint64_t disk_type = be(&footer[60], 4);
  const uint64_t current = be(&footer[48], 8);
  if (disk_type != 2 && disk_type != 3 && disk_type != 4)
    return refuse("VHD footer", "unknown disk type " + std::to_string(disk_type));
  if (disk_type == 2 && current > f.size - kSector)
    return refuse("VHD footer", "truncated: the footer says " + std::to_string(current) +
                                    " bytes of data, the file holds " +
                                    std::to_string(f.size - kSector));
  if (disk_type != 2) {
    const std::string fault = dynamic_fault(f, footer, current);
    if (!fault.empty()) return refuse("VHD dynamic header", fault);
  }
  return checked("VHD footer", be(&footer[56], 2), footer[58], footer[59], current);
}

}  // namespace gm::commands::disk_formats
