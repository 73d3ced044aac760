// VDI (VirtualBox): a line of text, then little-endian fields: the signature BEDA107Fh at 40h,
// the version at 44h (1.1), the image type at 4Ch (1 dynamic, 2 fixed), the offsets of the
// block map and of the data at 154h and 158h, the geometry at 15Ch (cylinders, heads, sectors
// per track and the sector size, 32 bits each), the disk's size at 170h (64 bits), the block
// size at 178h and the number of blocks at 180h.
#include <string>

#include "commands/disk_image_formats.h"

namespace gm::commands::disk_formats {

Found vdi(const ImageFile& f) {
  constexpr uint64_t kSignature = 0xBEDA107F, kVersion = 0x00010001;
  const std::vector<uint8_t>& h = f.head;
  if (h.size() < 0x48 || le(&h[0x40], 4) != kSignature) return {};
  const std::string format = "VDI header";
  if (h.size() < kSector)
    return refuse(format, "truncated: the file holds " + std::to_string(f.size) +
                              " bytes, less than its header");
  const uint64_t version = le(&h[0x44], 4), type = le(&h[0x4C], 4);
  if (version != kVersion)
    return refuse(format, "version " + std::to_string(version >> 16) + "." +
                              std::to_string(version & 0xFFFF) + ": only 1.1 is read");
  if (type != 1 && type != 2)
    return refuse(format, "image type " + std::to_string(type) +
                              ": only a dynamic (1) or fixed (2) disk is read");
  const uint64_t map = le(&h[0x154], 4), data = le(&h[0x158], 4);
  const uint64_t cyls = le(&h[0x15C], 4), heads = le(&h[0x160], 4), spt = le(&h[0x164], 4);
  const uint64_t sector = le(&h[0x168], 4), disk = le(&h[0x170], 8);
  const uint64_t block = le(&h[0x178], 4), blocks = le(&h[0x180], 4);
  if (sector != kSector)
    return refuse(format, "sector size " + std::to_string(sector) + ", not 512");
  if (blocks * block < disk)
    return refuse(format, "its " + std::to_string(blocks) + " blocks of " + std::to_string(block) +
                              " bytes cannot hold the " + std::to_string(disk) +
                              " bytes of the disk");
  if (!inside(map, blocks * 4, f.size))
    return refuse(format, "truncated: its block map runs past the end of the file");
  if (type == 2 && !inside(data, blocks * block, f.size))
    return refuse(format, "truncated: the fixed disk's " + std::to_string(blocks) +
                              " blocks run past the end of the file");
  if (cyls == 0 && heads == 0 && spt == 0)
    return refuse(format,
                  "it gives no geometry (0/0/0): the program that made it left the "
                  "geometry to the emulator (--geometry C/H/S gives it)");
  return checked(format, cyls, heads, spt, disk);
}

}  // namespace gm::commands::disk_formats
