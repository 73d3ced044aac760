// The geometry of a hard-disk image as PC emulators keep them: a VHD (its footer), an HDI or
// HDX image (their headers), or a raw image whose partition table implies the geometry.
#pragma once

#include <optional>
#include <string>

namespace gm::commands {

struct DiskGeometry {
  unsigned cyls = 0, heads = 0, spt = 0;
};

struct DiskImageResult {
  std::optional<DiskGeometry> geometry;
  std::string format;  // "VHD footer", "HDI header", "HDX header", "partition table"
  std::string error;   // one line naming the file and why it is refused; empty when usable
};

// Reads what the image says about its geometry. A file that is none of the formats, a raw
// image without a usable partition table, and headers that are truncated or that contradict
// themselves or the file's size are refused with the reason.
DiskImageResult read_disk_image(const std::string& path);

}  // namespace gm::commands
