// The disk's first sector as each image format keeps it, for its partition table: at the start
// of a raw disk, an HDI's or HDX's data, or a fixed VHD; in the first block of a dynamic VHD or
// a VDI, the first grain of a sparse VMDK or the first hunk of an uncompressed CHD, a sector of
// zeros where that block was never written. The formats' headers were checked by their readers
// before; what is read here is checked against the file again.
#include <cstring>
#include <string>

#include "commands/disk_image_formats.h"

namespace gm::commands::disk_formats {
namespace {

constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

struct Sector {
  std::vector<uint8_t> bytes;
  std::string why;
};

Sector at(const ImageFile& f, uint64_t offset) {
  Sector s;
  if (!inside(offset, kSector, f.size) || !read_at(f.fd, offset, s.bytes, kSector)) {
    s.bytes.clear();
    s.why = "its first sector lies beyond the end of the file";
  }
  return s;
}

Sector zeros() { return Sector{std::vector<uint8_t>(kSector, 0), {}}; }

Sector unread(const std::string& why) { return Sector{{}, why}; }

// Reads len bytes at offset into buf; false when the file does not hold them.
bool read(const ImageFile& f, uint64_t offset, std::vector<uint8_t>& buf, std::size_t len) {
  return inside(offset, len, f.size) && read_at(f.fd, offset, buf, len);
}

Sector vhd_sector(const ImageFile& f) {
  std::vector<uint8_t> footer, header, entry;
  if (!read(f, f.size - kSector, footer, kSector)) return unread("its footer cannot be read");
  const uint64_t type = be(&footer[60], 4);
  if (type == 2) return at(f, 0);
  if (!read(f, be(&footer[16], 8), header, 1024)) return unread("its dynamic header is gone");
  const uint64_t table = be(&header[16], 8), block = be(&header[32], 4);
  if (!read(f, table, entry, 4)) return unread("its block table is gone");
  const uint64_t first = be(entry.data(), 4);
  // The block's bitmap says which of its sectors were written (bit 7 of its first byte: the
  // first sector); an unwritten one reads as zeros, or from the parent of a differencing disk.
  std::vector<uint8_t> bitmap;
  const bool written =
      first != kNoBlock && read(f, first * kSector, bitmap, 1) && (bitmap[0] & 0x80) != 0;
  if (!written)
    return type == 4 ? unread("a differencing VHD whose first sector is in its parent disk")
                     : zeros();
  const uint64_t bitmap_bytes = (block / kSector / 8 + kSector - 1) / kSector * kSector;
  return at(f, first * kSector + bitmap_bytes);
}

Sector vdi_sector(const ImageFile& f) {
  const std::vector<uint8_t>& h = f.head;
  const uint64_t map = le(&h[0x154], 4), data = le(&h[0x158], 4);
  const uint64_t block = le(&h[0x178], 4), extra = le(&h[0x17C], 4);
  std::vector<uint8_t> entry;
  if (!read(f, map, entry, 4)) return unread("its block map is gone");
  const uint64_t first = le(entry.data(), 4);
  if (first >= 0xFFFFFFFEu) return zeros();  // never written, or written as zeros
  return at(f, data + first * (block + extra) + extra);
}

// A monolithic sparse VMDK: the grain directory's first entry names the first grain table,
// whose first entry is the sector of the first grain (0 or 1: zeros).
Sector vmdk_sector(const ImageFile& f) {
  const std::vector<uint8_t>& h = f.head;
  if (h.size() < kSector || std::memcmp(h.data(), "KDMV", 4) != 0 || le(&h[12], 8) == 0)
    return unread("its data is in extent files, whose partitions are not read here");
  const uint64_t flags = le(&h[8], 4), directory = le(&h[56], 8);
  if ((flags & (1u << 16)) != 0)
    return unread("its grains are compressed (a stream-optimized VMDK): not read here");
  std::vector<uint8_t> entry;
  if (!read(f, directory * kSector, entry, 4)) return unread("its grain directory is gone");
  const uint64_t table = le(entry.data(), 4);
  if (table == 0) return zeros();
  if (!read(f, table * kSector, entry, 4)) return unread("its first grain table is gone");
  const uint64_t grain = le(entry.data(), 4);
  return grain <= 1 ? zeros() : at(f, grain * kSector);
}

// A CHD of version 5 without compression maps each hunk by a 32-bit big-endian entry, its
// offset in hunks; one that is compressed keeps a compressed map.
Sector chd_sector(const ImageFile& f) {
  const std::vector<uint8_t>& h = f.head;
  if (be(&h[12], 4) != 5) return unread("a CHD older than version 5: its map is not read here");
  for (int c = 0; c < 4; ++c)
    if (be(&h[16 + 4 * c], 4) != 0)
      return unread(
          "a compressed CHD (chdman createhd -c none makes one whose partitions can "
          "be read)");
  const uint64_t map = be(&h[40], 8), hunk = be(&h[56], 4);
  std::vector<uint8_t> entry;
  if (!read(f, map, entry, 4)) return unread("its map is gone");
  const uint64_t first = be(entry.data(), 4);
  return first == 0 ? zeros() : at(f, first * hunk);
}

}  // namespace

void read_first_sector(const ImageFile& f, DiskImageResult& r) {
  Sector s;
  if (r.format == "partition table") {
    s = at(f, 0);
  } else if (r.format == "HDI header") {
    s = at(f, le(&f.head[8], 4));
  } else if (r.format == "HDX header") {
    s = at(f, 40);
  } else if (r.format == "VHD footer") {
    s = vhd_sector(f);
  } else if (r.format == "VDI header") {
    s = vdi_sector(f);
  } else if (r.format == "VMDK descriptor") {
    s = vmdk_sector(f);
  } else if (r.format == "CHD metadata") {
    s = chd_sector(f);
  } else {
    s = unread("an image of a format whose data is not read here");
  }
  r.first_sector = std::move(s.bytes);
  r.first_sector_why = std::move(s.why);
}

}  // namespace gm::commands::disk_formats
